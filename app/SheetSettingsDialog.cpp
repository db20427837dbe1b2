#include "app/SheetSettingsDialog.h"

#include "app/AppSettings.h"
#include "resources/resource.h"

namespace {

// Each check box and the setting it shows.
struct SheetOption {
  int control;
  bool AppSettingsBlock::*setting;
};
constexpr SheetOption kSheetOptions[] = {
    {IDC_SHEET_STAMP_TIMES, &AppSettingsBlock::Stamp},
    {IDC_SHEET_HEADER_BAND, &AppSettingsBlock::Header},
    {IDC_SHEET_SKIP_BLANK, &AppSettingsBlock::SkipBlank},
};

}  // namespace

bool SheetSettingsDialog::OnInitDialog(LRESULT*) {
  for (const SheetOption& option : kSheetOptions)
    CheckButton(option.control, settings_.*option.setting ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

bool SheetSettingsDialog::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDOK:
      for (const SheetOption& option : kSheetOptions)
        settings_.*option.setting = IsButtonChecked(option.control);
      End(IDOK);
      return true;
    case IDCANCEL:
      End(0);
      return true;
    default:
      return false;
  }
}
