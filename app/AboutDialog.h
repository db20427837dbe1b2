#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

// The web address the about box's home page button opens. Fixed at build time: nothing the
// user or a file supplies reaches the shell through this button.
extern const char kHomePageAddress[];

// Dialog 105: version text and the home page button.
class AboutDialog : public Dialog {
 public:
  AboutDialog() = default;

  bool OnCommand(UINT id, UINT code, HWND control) override;
};
