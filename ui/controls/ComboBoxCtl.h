#pragma once
#include <windows.h>

#include "ui/window/ChildControl.h"

// A combo box control of a dialog, bound with AttachDlgItem.
class ComboBoxCtl : public ChildControl {
 public:
  ComboBoxCtl() = default;

  // Index of the new entry, or CB_ERR / CB_ERRSPACE.
  LRESULT AddString(const char* text);
};
