#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

struct AppSettingsBlock;

// Dialog 107: extensions taken by folder runs and how their sheets are named. AppSettings
// changes only on OK.
class FolderSettingsDialog : public Dialog {
 public:
  explicit FolderSettingsDialog(AppSettingsBlock& settings) : settings_(settings) {}

  bool OnInitDialog(LRESULT* out) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  AppSettingsBlock& settings_;
};
