#pragma once
#include <windows.h>

#include "ui/controls/TrackBarCtl.h"
#include "ui/window/Dialog.h"

struct AppSettingsBlock;

// Dialog 106: JPEG quality (trackbar 1 to 100 with its number beside it) and progressive
// output. The settings change only on OK.
class JpegSettingsDialog : public Dialog {
 public:
  explicit JpegSettingsDialog(AppSettingsBlock& settings) : settings_(settings) {}

  bool OnInitDialog(LRESULT* out) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnHScroll(UINT code, UINT thumb, HWND source) override;

  TrackBarCtl quality;

 private:
  AppSettingsBlock& settings_;
};
