#include <windows.h>

#include <string>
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

// The interval: shown as stored (a stored value below 0 as 0), digits only, five at most, stored
// on OK; an emptied field is 0, the rows as set.
TEST_F(OptionDialogsTest, SheetDialogShowsAndStoresTheInterval) {
  struct Case {
    int32_t before;
    const char* shown;
    const char* typed;  // null: left as shown
    int32_t after;
  };
  const Case cases[] = {
      {0, "0", nullptr, 0}, {60, "60", nullptr, 60}, {-5, "0", nullptr, 0},
      {0, "0", "30", 30},   {30, "30", "", 0},       {0, "0", "1234567", 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " then " + (c.typed ? c.typed : "nothing"));
    settings.EverySeconds = c.before;
    SheetSettingsDialog dialog(settings);
    Run(dialog, IDD_SHEET_SETTINGS, [&](HWND window) {
      char text[16] = {};
      GetDlgItemTextA(window, IDC_SHEET_EVERY, text, sizeof(text));
      EXPECT_STREQ(c.shown, text);
      if (c.typed) {
        SetDlgItemTextA(window, IDC_SHEET_EVERY, "");
        SendDlgItemMessageA(window, IDC_SHEET_EVERY, EM_REPLACESEL, FALSE,
                            reinterpret_cast<LPARAM>(c.typed));
      }
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(c.after, settings.EverySeconds);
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
