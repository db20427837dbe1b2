/*
 * Adds entries to a combo box by sending it CB_ADDSTRING.
 */
#include "ui/controls/ComboBoxCtl.h"

LRESULT ComboBoxCtl::AddString(const char* text) {
  return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
