#include "app/SheetSettingsDialog.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "resources/resource.h"

namespace {

// Each check box and the setting it shows.
struct SheetOption {
  int control;
  bool AppSettingsBlock::*setting;
};
// A row added here is both shown by OnInitDialog and written back by Store, so neither loop needs
// changing.
constexpr SheetOption kSheetOptions[] = {
    {IDC_SHEET_STAMP_TIMES, &AppSettingsBlock::Stamp},
    {IDC_SHEET_HEADER_BAND, &AppSettingsBlock::Header},
    {IDC_SHEET_SKIP_BLANK, &AppSettingsBlock::SkipBlank},
};

// A day's seconds and more fit; a longer number is no interval a sheet can have.
constexpr WPARAM kEveryDigits = 5;

}  // namespace

bool SheetSettingsDialog::OnInitDialog(LRESULT*) {
  for (const SheetOption& option : kSheetOptions)
    CheckButton(option.control, Settings().*option.setting ? BST_CHECKED : BST_UNCHECKED);
  SendItemMessage(IDC_SHEET_EVERY, EM_SETLIMITTEXT, kEveryDigits, 0);
  SetItemInt(IDC_SHEET_EVERY, static_cast<UINT>(std::max(0, Settings().EverySeconds)), FALSE);
  return true;
}

void SheetSettingsDialog::Store() {
  for (const SheetOption& option : kSheetOptions)
    Settings().*option.setting = IsButtonChecked(option.control);
  // Digits only, five at most: an empty field is 0, the rows as set.
  Settings().EverySeconds = static_cast<int32_t>(GetItemInt(IDC_SHEET_EVERY, FALSE));
}
