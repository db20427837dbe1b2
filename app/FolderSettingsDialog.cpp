#include "app/FolderSettingsDialog.h"

#include <commctrl.h>

#include <cstdint>

#include "app/AppSettings.h"
#include "resources/resource.h"

namespace {
// Up-down ranges: maximum in the low word, minimum 0 in the high word.
constexpr LPARAM kStartNoRange = MAKELPARAM(32767, 0);
constexpr LPARAM kDigitsRange = MAKELPARAM(100, 0);
}  // namespace

bool FolderSettingsDialog::OnInitDialog(LRESULT*) {
  SetItemText(IDC_FOLDER_EXTENSIONS, Settings().Dir_ExtName.Chars());
  // Naming treats every non-zero Dir_Flag as serial naming, so the dialog shows it so too
  // and OK without changes keeps the meaning.
  CheckButton(Settings().Dir_Flag ? IDC_FOLDER_SERIAL : IDC_FOLDER_MOVIE_NAME, BST_CHECKED);
  CheckButton(IDC_FOLDER_ADD_EXT_SIZE,
              (Settings().Dir_ExFlag & kDirExFlagExtAndSize) ? BST_CHECKED : BST_UNCHECKED);
  SetItemInt(IDC_FOLDER_START_NO, static_cast<UINT>(Settings().Dir_StartNo), FALSE);
  SetItemInt(IDC_FOLDER_DIGITS, Settings().Dir_Col, FALSE);
  SendItemMessage(IDC_FOLDER_START_NO_SPIN, UDM_SETRANGE, 0, kStartNoRange);
  SendItemMessage(IDC_FOLDER_DIGITS_SPIN, UDM_SETRANGE, 0, kDigitsRange);
  CheckButton(IDC_FOLDER_RECURSE, Settings().Recurse ? BST_CHECKED : BST_UNCHECKED);
  CheckButton(IDC_FOLDER_SKIP_EXISTING, Settings().SkipExisting ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

void FolderSettingsDialog::Store() {
  // Into the field itself, which never grows.
  GetItemText(IDC_FOLDER_EXTENSIONS, Settings().Dir_ExtName);
  Settings().Dir_Flag = IsButtonChecked(IDC_FOLDER_SERIAL) ? 1 : 0;
  Settings().Dir_ExFlag = 0;
  if (IsButtonChecked(IDC_FOLDER_ADD_EXT_SIZE)) {
    Settings().Dir_ExFlag |= kDirExFlagExtAndSize;
  }
  Settings().Dir_StartNo = static_cast<int32_t>(GetItemInt(IDC_FOLDER_START_NO, FALSE));
  Settings().Dir_Col = static_cast<uint16_t>(GetItemInt(IDC_FOLDER_DIGITS, FALSE));
  Settings().Recurse = IsButtonChecked(IDC_FOLDER_RECURSE) != 0;
  Settings().SkipExisting = IsButtonChecked(IDC_FOLDER_SKIP_EXISTING) != 0;
}
