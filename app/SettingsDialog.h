#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

struct AppSettingsBlock;

// A modal dialog that edits part of the settings block: OK stores what it shows and ends it;
// Cancel (Esc, the close box) ends it with the settings as they were.
class SettingsDialog : public Dialog {
 public:
  explicit SettingsDialog(AppSettingsBlock& settings) : settings_(settings) {}

  bool OnCommand(UINT id, UINT code, HWND control) override;

 protected:
  // Copies what the dialog shows into the settings; called on OK.
  virtual void Store() = 0;
  AppSettingsBlock& Settings() const { return settings_; }

 private:
  AppSettingsBlock& settings_;
};
