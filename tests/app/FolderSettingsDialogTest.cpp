/*
 * Drives the folder settings dialog through its controls and checks what reaches the settings.
 * Each test prepares the fixture's settings, constructs the dialog on them and calls Run, whose
 * lambda receives the window, reads or edits controls and then closes it. The dialog shows the
 * settings when it opens and writes them back on OK, so expectations inside the lambda look at the
 * screen, while those after Run look at stored values.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "app/AppSettings.h"
#include "app/FolderSettingsDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/OptionDialogFixture.h"
#include "tests/app/SettingsTestSupport.h"

namespace {

TEST_F(OptionDialogsTest, FolderDialogShowsTheSettings) {
  settings.Dir_ExtName.Assign("avi;wmv");
  settings.Dir_Flag = 0;
  settings.Dir_ExFlag = 1;
  settings.Dir_StartNo = 12;
  settings.Dir_Col = 4;
  FolderSettingsDialog dialog(settings);
  Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    EXPECT_EQ("avi;wmv", ItemText(window, IDC_FOLDER_EXTENSIONS));
    EXPECT_TRUE(IsDlgButtonChecked(window, IDC_FOLDER_MOVIE_NAME));
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_SERIAL));
    EXPECT_TRUE(IsDlgButtonChecked(window, IDC_FOLDER_ADD_EXT_SIZE));
    EXPECT_EQ("12", ItemText(window, IDC_FOLDER_START_NO));
    EXPECT_EQ("4", ItemText(window, IDC_FOLDER_DIGITS));
    // Starts at -1, which neither range contains, so a spin control that left low and high alone
    // would fail the first pair of checks.
    int low = -1;
    int high = -1;
    SendDlgItemMessageA(window, IDC_FOLDER_START_NO_SPIN, UDM_GETRANGE32,
                        reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(0, low);
    EXPECT_EQ(32767, high);
    SendDlgItemMessageA(window, IDC_FOLDER_DIGITS_SPIN, UDM_GETRANGE32,
                        reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(0, low);
    EXPECT_EQ(100, high);
    ClickButton(window, IDOK);
  });
  // OK without changes keeps everything.
  EXPECT_STREQ("avi;wmv", settings.Dir_ExtName.Chars());
  EXPECT_EQ(0, settings.Dir_Flag);
  EXPECT_EQ(1, settings.Dir_ExFlag);
  EXPECT_EQ(12, settings.Dir_StartNo);
  EXPECT_EQ(4, settings.Dir_Col);
}

TEST_F(OptionDialogsTest, FolderDialogStoresWhatWasEnteredOnOk) {
  settings.Dir_ExtName.Assign("avi");
  FolderSettingsDialog dialog(settings);
  const INT_PTR result = Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    // A full-width "；" separator is kept as typed.
    SetDlgItemTextA(window, IDC_FOLDER_EXTENSIONS, "mp4；mkv");
    ClickButton(window, IDC_FOLDER_SERIAL);
    // A click toggles the box, so the 1 expected in Dir_ExFlag relies on the fixture's settings
    // starting with it clear.
    ClickButton(window, IDC_FOLDER_ADD_EXT_SIZE);
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_MOVIE_NAME)) << "the radios exclude";
    // Beyond the up-down ranges: typed numbers are taken as they are.
    SetDlgItemTextA(window, IDC_FOLDER_START_NO, "70000");
    SetDlgItemTextA(window, IDC_FOLDER_DIGITS, "150");
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_STREQ("mp4；mkv", settings.Dir_ExtName.Chars());
  EXPECT_EQ(1, settings.Dir_Flag);
  EXPECT_EQ(1, settings.Dir_ExFlag);
  // Past the spin control's 32767, and past 16 bits too: cut to 16 bits, 70000 would come back as
  // 4464.
  EXPECT_EQ(70000, settings.Dir_StartNo);
  EXPECT_EQ(150, settings.Dir_Col);
}

// The two archive options show as they are set and are stored on OK alone.
TEST_F(OptionDialogsTest, FolderDialogShowsAndStoresSubfoldersAndSkipping) {
  // Starting from both states shows that OK stores what the boxes hold, not merely true: with on
  // set, the clicks leave both members false.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "both on" : "both off");
    settings.Recurse = on;
    settings.SkipExisting = on;
    FolderSettingsDialog dialog(settings);
    Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
      EXPECT_EQ(on, IsDlgButtonChecked(window, IDC_FOLDER_RECURSE) == BST_CHECKED);
      EXPECT_EQ(on, IsDlgButtonChecked(window, IDC_FOLDER_SKIP_EXISTING) == BST_CHECKED);
      ClickButton(window, IDC_FOLDER_RECURSE);
      ClickButton(window, IDC_FOLDER_SKIP_EXISTING);
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(!on, settings.Recurse);
    EXPECT_EQ(!on, settings.SkipExisting);
    // Opens on what the first run stored, so the box starts at !on; the click turns it back to on,
    // and Cancel must discard that.
    FolderSettingsDialog cancelled(settings);
    Run(cancelled, IDD_FOLDER_SETTINGS, [&](HWND window) {
      ClickButton(window, IDC_FOLDER_RECURSE);
      ClickButton(window, IDCANCEL);
    });
    EXPECT_EQ(!on, settings.Recurse);
  }
}

TEST_F(OptionDialogsTest, FolderDialogReadsBadNumbersAsZeroAndCutsLongLists) {
  // Both numbers start at 5 so that the zeros at the end can only have come from OK. An empty
  // field gives 0, and so does x1, whose first character is no digit.
  settings.Dir_StartNo = 5;
  settings.Dir_Col = 5;
  FolderSettingsDialog dialog(settings);
  Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    // Of the 300 characters entered, OK keeps the first 254 and drops the rest without refusing
    // the entry.
    SetDlgItemTextA(window, IDC_FOLDER_EXTENSIONS, std::string(300, 'e').c_str());
    SetDlgItemTextA(window, IDC_FOLDER_START_NO, "");
    SetDlgItemTextA(window, IDC_FOLDER_DIGITS, "x1");
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(std::string(254, 'e'), settings.Dir_ExtName.Chars());
  EXPECT_EQ(kDirExtNameCapacity, settings.Dir_ExtName.Capacity()) << "the list never grows";
  EXPECT_EQ(0, settings.Dir_StartNo);
  EXPECT_EQ(0, settings.Dir_Col);
}

TEST_F(OptionDialogsTest, FolderDialogKeepsSerialNamingAndDropsUnusedBits) {
  // Values only a hand-edited file holds: any non-zero mode is serial naming.
  settings.Dir_Flag = 2;
  // Bits 1 and 2 are set and bit 0 is clear, so the box shows unticked. OK rebuilds both members
  // from the controls: the mode 2 becomes 1, and 6 becomes 0.
  settings.Dir_ExFlag = 0x0006;
  FolderSettingsDialog dialog(settings);
  Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    EXPECT_TRUE(IsDlgButtonChecked(window, IDC_FOLDER_SERIAL));
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_MOVIE_NAME));
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_ADD_EXT_SIZE));
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(1, settings.Dir_Flag);
  EXPECT_EQ(0, settings.Dir_ExFlag);
}

TEST_F(OptionDialogsTest, FolderDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    // Set anew for each way out, to values that differ from the edits below, so that a way which
    // stored anything would be caught and could not affect the next.
    settings.Dir_ExtName.Assign("avi");
    settings.Dir_Flag = 0;
    settings.Dir_ExFlag = 0;
    settings.Dir_StartNo = 3;
    settings.Dir_Col = 2;
    FolderSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
      SetDlgItemTextA(window, IDC_FOLDER_EXTENSIONS, "mov");
      ClickButton(window, IDC_FOLDER_SERIAL);
      ClickButton(window, IDC_FOLDER_ADD_EXT_SIZE);
      SetDlgItemTextA(window, IDC_FOLDER_START_NO, "9");
      SetDlgItemTextA(window, IDC_FOLDER_DIGITS, "9");
      LeaveWithout(window, way);
    });
    EXPECT_EQ(0, result);
    EXPECT_STREQ("avi", settings.Dir_ExtName.Chars());
    EXPECT_EQ(0, settings.Dir_Flag);
    EXPECT_EQ(0, settings.Dir_ExFlag);
    EXPECT_EQ(3, settings.Dir_StartNo);
    EXPECT_EQ(2, settings.Dir_Col);
  }
}

}  // namespace
