#pragma once
#include <windows.h>

#include "app/SettingsDialog.h"

struct AppSettingsBlock;

// Dialog 108: start and end of the time window as hours, minutes and seconds. AppSettings
// changes only on OK.
class TimeRangeDialog : public SettingsDialog {
 public:
  explicit TimeRangeDialog(AppSettingsBlock& settings) : SettingsDialog(settings) {}

  bool OnInitDialog(LRESULT* out) override;

 private:
  void Store() override;
};
