/*
 * OK runs the derived class's Store before End; unknown commands return false.
 */
#include "app/SettingsDialog.h"

bool SettingsDialog::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDOK:
      Store();
      End(IDOK);
      return true;
    case IDCANCEL:
      End(0);
      return true;
    default:
      return false;
  }
}
