#pragma once
#include <windows.h>

#include "app/SettingsDialog.h"
#include "ui/controls/TrackBarCtl.h"

struct AppSettingsBlock;

// Dialog 106: JPEG quality (trackbar 1 to 100 with its number beside it) and progressive
// output. The settings change only on OK.
class JpegSettingsDialog : public SettingsDialog {
 public:
  explicit JpegSettingsDialog(AppSettingsBlock& settings) : SettingsDialog(settings) {}

  bool OnInitDialog(LRESULT* out) override;
  bool OnHScroll(UINT code, UINT thumb, HWND source) override;

  TrackBarCtl quality;

 private:
  void Store() override;
};
