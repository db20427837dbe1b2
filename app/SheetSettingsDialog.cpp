/*
 * Copies switches between the settings block and check boxes, through one table that both loading
 * and storing walk.
 */
#include "app/SheetSettingsDialog.h"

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

}  // namespace

bool SheetSettingsDialog::OnInitDialog(LRESULT*) {
  for (const SheetOption& option : kSheetOptions)
    CheckButton(option.control, Settings().*option.setting ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

void SheetSettingsDialog::Store() {
  for (const SheetOption& option : kSheetOptions)
    Settings().*option.setting = IsButtonChecked(option.control);
}
