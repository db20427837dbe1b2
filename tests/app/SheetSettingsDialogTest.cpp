#include <windows.h>

#include <vector>

#include "app/AppSettings.h"
#include "app/SheetSettingsDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/OptionDialogFixture.h"
#include "tests/app/SettingsTestSupport.h"

namespace {

// The dialog's check boxes and the settings they stand for.
struct SheetBox {
  int id;
  bool AppSettingsBlock::*setting;
};
const SheetBox kSheetBoxes[] = {
    {IDC_SHEET_STAMP_TIMES, &AppSettingsBlock::Stamp},
    {IDC_SHEET_HEADER_BAND, &AppSettingsBlock::Header},
    {IDC_SHEET_SKIP_BLANK, &AppSettingsBlock::SkipBlank},
};

// Each box alone, all and none: the dialog shows what is stored, and OK after clicking every box
// stores the opposite of each.
TEST_F(OptionDialogsTest, SheetDialogShowsTheSettingsAndStoresClicksOnOk) {
  const std::vector<std::vector<bool>> stored = {
      {false, false, false}, {true, false, false}, {false, true, false},
      {false, false, true},  {true, true, true},
  };
  for (const std::vector<bool>& before : stored) {
    SCOPED_TRACE(testing::PrintToString(before));
    for (size_t i = 0; i < before.size(); ++i)
      settings.*kSheetBoxes[i].setting = before[i];
    SheetSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_SHEET_SETTINGS, [&](HWND window) {
      EXPECT_FALSE(IsWindowEnabled(main.Hwnd())) << "the owner is disabled while the dialog runs";
      for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i], IsDlgButtonChecked(window, kSheetBoxes[i].id) == BST_CHECKED) << i;
        ClickButton(window, kSheetBoxes[i].id);
        EXPECT_NE(before[i], IsDlgButtonChecked(window, kSheetBoxes[i].id) == BST_CHECKED) << i;
        EXPECT_EQ(before[i], settings.*kSheetBoxes[i].setting) << "nothing changes before OK";
      }
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(IsWindowEnabled(main.Hwnd()));
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_NE(before[i], settings.*kSheetBoxes[i].setting) << i;
  }
}

TEST_F(OptionDialogsTest, SheetDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    settings.Stamp = true;
    settings.Header = false;
    settings.SkipBlank = true;
    SheetSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_SHEET_SETTINGS, [&](HWND window) {
      for (const SheetBox& box : kSheetBoxes)
        ClickButton(window, box.id);
      LeaveWithout(window, way);
    });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(settings.Stamp);
    EXPECT_FALSE(settings.Header);
    EXPECT_TRUE(settings.SkipBlank);
  }
}

}  // namespace
