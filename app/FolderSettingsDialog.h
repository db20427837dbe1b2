#pragma once
#include <windows.h>

#include "app/SettingsDialog.h"

struct AppSettingsBlock;

// Dialog 107: extensions taken by folder runs and how their sheets are named. AppSettings
// changes only on OK.
class FolderSettingsDialog : public SettingsDialog {
 public:
  explicit FolderSettingsDialog(AppSettingsBlock& settings) : SettingsDialog(settings) {}

  bool OnInitDialog(LRESULT* out) override;

 private:
  void Store() override;
};
