#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

struct AppSettingsBlock;

// Dialog 108: start and end of the time window as hours, minutes and seconds. AppSettings
// changes only on OK.
class TimeRangeDialog : public Dialog {
 public:
  explicit TimeRangeDialog(AppSettingsBlock& settings) : settings_(settings) {}

  bool OnInitDialog(LRESULT* out) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  AppSettingsBlock& settings_;
};
