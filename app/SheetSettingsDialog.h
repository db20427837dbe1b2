#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

struct AppSettingsBlock;

// Dialog 109: what a sheet says beyond its pictures (each cell's time, a header band telling what
// the movie is) and whether blank frames are passed over. The settings change only on OK.
class SheetSettingsDialog : public Dialog {
 public:
  explicit SheetSettingsDialog(AppSettingsBlock& settings) : settings_(settings) {}

  bool OnInitDialog(LRESULT* out) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  AppSettingsBlock& settings_;
};
