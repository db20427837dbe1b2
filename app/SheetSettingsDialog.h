#pragma once
#include <windows.h>

#include "app/SettingsDialog.h"

struct AppSettingsBlock;

// Dialog 109: what a sheet says beyond its pictures (each cell's time, a header band telling what
// the movie is) and whether blank frames are passed over. The settings change only on OK.
class SheetSettingsDialog : public SettingsDialog {
 public:
  explicit SheetSettingsDialog(AppSettingsBlock& settings) : SettingsDialog(settings) {}

  bool OnInitDialog(LRESULT* out) override;

 private:
  void Store() override;
};
