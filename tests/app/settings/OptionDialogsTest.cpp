/*
 * Runs the option dialogs and the about box as real modal windows and operates them through
 * messages. A test fills the settings block, makes a dialog on it and hands Run a script, which
 * checks the controls, enters values and closes the window. Run returns when the dialog has ended,
 * and the test then compares the result and the block with what it expects. Each option dialog is
 * also left without OK, in three ways, to show that the block is written by OK alone.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/AboutDialog.h"
#include "app/AppSettings.h"
#include "app/FolderSettingsDialog.h"
#include "app/JpegSettingsDialog.h"
#include "app/SheetSettingsDialog.h"
#include "app/TimeRangeDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/common/MessageBoxAnswerer.h"

namespace {

// How a dialog is left without OK.
enum class Leave { CancelButton, Escape, CloseBox };

// Leaves by the way asked for. The script must do nothing with the window after this, since the
// dialog is on its way out.
void LeaveWithout(HWND dialog, Leave way) {
  switch (way) {
    case Leave::CancelButton:
      ClickButton(dialog, IDCANCEL);
      break;
    case Leave::Escape:
      PressEscape(dialog);
      break;
    case Leave::CloseBox:
      PressCloseBox(dialog);
      break;
  }
}

// The name goes into SCOPED_TRACE, so a failure inside a loop tells which way out was being tried.
const char* NameOf(Leave way) {
  switch (way) {
    case Leave::CancelButton:
      return "cancel button";
    case Leave::Escape:
      return "Esc";
    case Leave::CloseBox:
      return "close box";
  }
  // Reached only with a value outside the enum; the switch returns for the three named ones.
  return "";
}

// The loops in the tests take their cases from here. A new Leave value needs an entry in this
// array as well as a case in both switches, or it is never tried.
const Leave kAllWaysOut[] = {Leave::CancelButton, Leave::Escape, Leave::CloseBox};

// The option dialogs run with the real main dialog window as owner, as the program runs them,
// on a settings block of the test's own.
class OptionDialogsTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with a
  // missing owner window.
  void SetUp() override { ASSERT_TRUE(main.Open()); }

  // Shows the dialog, lets the script work on it and returns the dialog's result. The checks
  // inside the script count for nothing if the script is never called, so `ran` starts as false
  // and has to be true afterwards. The script may capture locals of the test by reference, because
  // the call does not return before the dialog is over.
  INT_PTR Run(Dialog& dialog, int templateId, const std::function<void(HWND)>& script) {
    bool ran = false;
    const INT_PTR result = RunModal(dialog, templateId, main.Hwnd(), script, &ran);
    EXPECT_TRUE(ran) << "dialog " << templateId << " did not come up";
    return result;
  }

  AppSettingsBlock settings;
  MainTemplateDialog main;
};

// --- JPEG settings (106) ---

HWND TrackBarOf(HWND dialog) {
  return GetDlgItem(dialog, IDC_JPEG_QUALITY);
}

// Asks the control and not the settings, so the tests can compare thumb, label and stored value as
// three separate things.
int ThumbAt(HWND dialog) {
  return static_cast<int>(SendMessageA(TrackBarOf(dialog), TBM_GETPOS, 0, 0));
}

// Drags the thumb with the mouse until the trackbar shows `target`; the label is checked
// against the thumb at every step. Returns the position reached.
int DragThumbTo(HWND dialog, int target) {
  HWND bar = TrackBarOf(dialog);
  RECT thumb = {};
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT client = {};
  GetClientRect(bar, &client);
  // The middle of the thumb, in the trackbar's own client coordinates, which are also what the
  // mouse messages below carry. A press beside the thumb would land on the channel and page the
  // trackbar instead of starting a drag.
  const int y = (thumb.top + thumb.bottom) / 2;
  int x = (thumb.left + thumb.right) / 2;
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // From 85 to 40 the step is -1. With the thumb already at the target it is -1 too, but then the
  // loop does not run.
  const int step = ThumbAt(dialog) < target ? 1 : -1;
  // One pixel per step, so that the thumb does not jump past the target on a track with at least a
  // pixel per position. The client edges end the loop when the target is never reached, and the
  // caller sees that from the returned position.
  while (ThumbAt(dialog) != target && x > client.left && x < client.right) {
    x += step;
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(std::to_string(ThumbAt(dialog)), ItemText(dialog, IDC_JPEG_QUALITY_VALUE))
        << "while dragging at x " << x;
  }
  // The release ends the drag; without it the trackbar would keep following the mouse.
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  return ThumbAt(dialog);
}

// Sent straight to the window procedure, so the window needs no keyboard focus and the message is
// handled before the call returns.
void PressKey(HWND window, WPARAM key) {
  SendMessageA(window, WM_KEYDOWN, key, 0);
  SendMessageA(window, WM_KEYUP, key, 0);
}

TEST_F(OptionDialogsTest, JpegDialogShowsTheSettingsAndStoresADragOnOk) {
  settings.JPEGQuality = 85;
  settings.Progress = 0;
  JpegSettingsDialog dialog(settings);
  const INT_PTR result = Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
    EXPECT_FALSE(IsWindowEnabled(main.Hwnd())) << "the owner is disabled while the dialog runs";
    EXPECT_EQ(85, ThumbAt(window));
    EXPECT_EQ("85", ItemText(window, IDC_JPEG_QUALITY_VALUE));
    EXPECT_EQ(1, SendMessageA(TrackBarOf(window), TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(100, SendMessageA(TrackBarOf(window), TBM_GETRANGEMAX, 0, 0));
    // Tics at 1, 10, 20 ... 100.
    const int tics = static_cast<int>(SendMessageA(TrackBarOf(window), TBM_GETNUMTICS, 0, 0));
    // The array belongs to the trackbar and holds two entries fewer than TBM_GETNUMTICS reports,
    // because the tics at both ends are drawn without being listed.
    const DWORD* placed =
        reinterpret_cast<const DWORD*>(SendMessageA(TrackBarOf(window), TBM_GETPTICS, 0, 0));
    // An ASSERT leaves the function it stands in, here just the script and not the test. It guards
    // the copy below, which trusts both the count and the pointer.
    ASSERT_EQ(13, tics) << "eleven tics plus the two ends";
    ASSERT_NE(nullptr, placed);
    // 13 - 2 = 11 entries are copied. Reading up to `tics` would run past the end of the array.
    std::vector<DWORD> positions(placed, placed + tics - 2);
    EXPECT_EQ((std::vector<DWORD>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), positions);
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));

    EXPECT_EQ(40, DragThumbTo(window, 40));
    EXPECT_EQ("40", ItemText(window, IDC_JPEG_QUALITY_VALUE));
    ClickButton(window, IDC_JPEG_PROGRESSIVE);
    // The thumb is at 40 and the box is ticked by now, while the block still holds 85: the
    // controls keep the new values until OK.
    EXPECT_EQ(85, settings.JPEGQuality) << "nothing changes before OK";
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_TRUE(IsWindowEnabled(main.Hwnd()));
  EXPECT_EQ(40, settings.JPEGQuality);
  EXPECT_EQ(1, settings.Progress);
}

TEST_F(OptionDialogsTest, JpegDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    // All rounds share one block, so the starting values are set again in each. Progress begins at
    // 1 here, and the click below clears the box; a dialog that stored anything would leave 40 and
    // 0.
    settings.JPEGQuality = 85;
    settings.Progress = 1;
    JpegSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
      EXPECT_TRUE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));
      EXPECT_EQ(40, DragThumbTo(window, 40));
      ClickButton(window, IDC_JPEG_PROGRESSIVE);
      LeaveWithout(window, way);
    });
    // Each way out gives 0, which differs from IDOK, so a caller can tell a cancelled dialog by
    // the result.
    EXPECT_EQ(0, result);
    EXPECT_EQ(85, settings.JPEGQuality);
    EXPECT_EQ(1, settings.Progress);
  }
}

// The keys build on each other, each starting where the one before it ended: Home 1, End 100, Left
// 99, PageUp 79, PageDown 99, Right 100. Changing or moving one entry changes the labels expected
// after it.
TEST_F(OptionDialogsTest, JpegLabelFollowsKeyboardAndPageMoves) {
  settings.JPEGQuality = 50;
  JpegSettingsDialog dialog(settings);
  Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
    struct KeyCase {
      WPARAM key;
      const char* label;
    };
    // Right/Left move one step, PageUp/PageDown the trackbar's page, Home/End the ends.
    const KeyCase keys[] = {{VK_HOME, "1"},   {VK_END, "100"}, {VK_LEFT, "99"},
                            {VK_PRIOR, "79"}, {VK_NEXT, "99"}, {VK_RIGHT, "100"}};
    // A fixed page of 20 makes 99 - 20 = 79 hold whatever page size the trackbar would otherwise
    // use.
    SendMessageA(TrackBarOf(window), TBM_SETPAGESIZE, 0, 20);
    for (const KeyCase& k : keys) {
      SCOPED_TRACE(k.label);
      PressKey(TrackBarOf(window), k.key);
      EXPECT_EQ(k.label, ItemText(window, IDC_JPEG_QUALITY_VALUE));
      EXPECT_EQ(k.label, std::to_string(ThumbAt(window)));
    }
    ClickButton(window, IDOK);
  });
  // The last key left the thumb at 100, and OK stores the place reached by keyboard just as it
  // stores one reached by dragging.
  EXPECT_EQ(100, settings.JPEGQuality);
}

TEST_F(OptionDialogsTest, JpegDialogShowsStoredValuesOutsideTheRange) {
  struct RangeCase {
    uint16_t stored;
    const char* label;
    int thumb;
  };
  // From a hand-edited file: the label shows the value, the thumb its nearest end, OK stores
  // what the thumb shows.
  const RangeCase cases[] = {{0, "0", 1}, {65535, "65535", 100}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.label);
    settings.JPEGQuality = c.stored;
    // Any non-zero value ticks the box, and OK writes a ticked box as 1, so the 7 does not
    // survive.
    settings.Progress = 7;
    JpegSettingsDialog dialog(settings);
    Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
      EXPECT_EQ(c.label, ItemText(window, IDC_JPEG_QUALITY_VALUE));
      EXPECT_EQ(c.thumb, ThumbAt(window));
      EXPECT_TRUE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));
      ClickButton(window, IDOK);
    });
    // Opening the dialog and pressing OK changes a value outside 1 to 100: 0 becomes 1 and 65535
    // becomes 100.
    EXPECT_EQ(c.thumb, settings.JPEGQuality);
    EXPECT_EQ(1, settings.Progress);
  }
}

// --- Folder conversion settings (107) ---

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
    // Neither -1 is a limit the spin control should report, so a message that fills in nothing
    // makes the checks fail.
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
  // The numbers went from the block to text and back, and the radio pair and the check box were
  // read again, all without a change.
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
    // The block started out zeroed, with movie naming chosen and the size box clear, so one click
    // on each control turns both settings to 1.
    ClickButton(window, IDC_FOLDER_SERIAL);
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
  // Typed values are not held to the spin ranges of 32767 and 100. 70000 fits the 32-bit start
  // number and 150 the 16-bit digit count, so neither is cut on the way into the block.
  EXPECT_EQ(70000, settings.Dir_StartNo);
  EXPECT_EQ(150, settings.Dir_Col);
}

TEST_F(OptionDialogsTest, FolderDialogReadsBadNumbersAsZeroAndCutsLongLists) {
  // Starting at 5 tells a stored 0 from a field that was left alone.
  settings.Dir_StartNo = 5;
  settings.Dir_Col = 5;
  FolderSettingsDialog dialog(settings);
  Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    SetDlgItemTextA(window, IDC_FOLDER_EXTENSIONS, std::string(300, 'e').c_str());
    SetDlgItemTextA(window, IDC_FOLDER_START_NO, "");
    // The digit after the letter does not help: text that begins with a letter counts as 0.
    SetDlgItemTextA(window, IDC_FOLDER_DIGITS, "x1");
    ClickButton(window, IDOK);
  });
  // 254 characters get through the dialog, one fewer than the 255 the list has room for.
  EXPECT_EQ(std::string(254, 'e'), settings.Dir_ExtName.Chars());
  EXPECT_EQ(kDirExtNameCapacity, settings.Dir_ExtName.Capacity()) << "the list never grows";
  EXPECT_EQ(0, settings.Dir_StartNo);
  EXPECT_EQ(0, settings.Dir_Col);
}

TEST_F(OptionDialogsTest, FolderDialogKeepsSerialNamingAndDropsUnusedBits) {
  // Values only a hand-edited file holds: any non-zero mode is serial naming.
  settings.Dir_Flag = 2;
  // Bit 0 is the one the box shows. In 0x0006 it is clear while bits 1 and 2 are set, so the box
  // stays empty and OK writes 0.
  settings.Dir_ExFlag = 0x0006;
  FolderSettingsDialog dialog(settings);
  Run(dialog, IDD_FOLDER_SETTINGS, [&](HWND window) {
    EXPECT_TRUE(IsDlgButtonChecked(window, IDC_FOLDER_SERIAL));
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_MOVIE_NAME));
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_FOLDER_ADD_EXT_SIZE));
    ClickButton(window, IDOK);
  });
  // OK writes the mode from the radio button, so 2 turns into 1. Loading and saving the settings
  // file without this dialog keeps the 2.
  EXPECT_EQ(1, settings.Dir_Flag);
  EXPECT_EQ(0, settings.Dir_ExFlag);
}

TEST_F(OptionDialogsTest, FolderDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    // Every field is put back in each round, and the script then changes each to something else,
    // so a single field stored by mistake is enough to fail.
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

// --- Time range (108) ---

struct Clock {
  // Kept as text so that a case can hold an empty box or letters, and so that the shown digits are
  // compared exactly: "05" would not pass for "5".
  std::string hours;
  std::string minutes;
  std::string seconds;
};

Clock StartShown(HWND window) {
  return {ItemText(window, IDC_TIME_START_HOURS), ItemText(window, IDC_TIME_START_MINUTES),
          ItemText(window, IDC_TIME_START_SECONDS)};
}

Clock EndShown(HWND window) {
  return {ItemText(window, IDC_TIME_END_HOURS), ItemText(window, IDC_TIME_END_MINUTES),
          ItemText(window, IDC_TIME_END_SECONDS)};
}

void EnterStart(HWND window, const Clock& clock) {
  SetDlgItemTextA(window, IDC_TIME_START_HOURS, clock.hours.c_str());
  SetDlgItemTextA(window, IDC_TIME_START_MINUTES, clock.minutes.c_str());
  SetDlgItemTextA(window, IDC_TIME_START_SECONDS, clock.seconds.c_str());
}

void EnterEnd(HWND window, const Clock& clock) {
  SetDlgItemTextA(window, IDC_TIME_END_HOURS, clock.hours.c_str());
  SetDlgItemTextA(window, IDC_TIME_END_MINUTES, clock.minutes.c_str());
  SetDlgItemTextA(window, IDC_TIME_END_SECONDS, clock.seconds.c_str());
}

// The checks are not fatal, so one wrong clock reports all its wrong parts at once.
void ExpectClock(const Clock& expected, const Clock& shown) {
  EXPECT_EQ(expected.hours, shown.hours);
  EXPECT_EQ(expected.minutes, shown.minutes);
  EXPECT_EQ(expected.seconds, shown.seconds);
}

// Hours are the whole 3600s, minutes the whole 60s of the rest: 3725 = 1 * 3600 + 2 * 60 + 5. For
// 4000000000 the hours take 3999999600, and the 400 left over are 6 minutes and 40 seconds. Hours
// have no upper limit and are not split into days.
TEST_F(OptionDialogsTest, TimeDialogSplitsSecondsIntoHoursMinutesSeconds) {
  struct SplitCase {
    uint32_t seconds;
    Clock shown;
  };
  const SplitCase cases[] = {
      {3725, {"1", "2", "5"}},
      {0, {"0", "0", "0"}},
      {59, {"0", "0", "59"}},
      {3600, {"1", "0", "0"}},
      // Past 2^31: still unsigned.
      {4000000000u, {"1111111", "6", "40"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Start and end get the same value, so both halves of the dialog are checked against one
    // expected clock.
    settings.TimeStart = c.seconds;
    settings.TimeEnd = c.seconds;
    TimeRangeDialog dialog(settings);
    Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      ExpectClock(c.shown, StartShown(window));
      ExpectClock(c.shown, EndShown(window));
      ClickButton(window, IDOK);
    });
    // OK without changes keeps the values.
    EXPECT_EQ(c.seconds, settings.TimeStart);
    EXPECT_EQ(c.seconds, settings.TimeEnd);
  }
}

TEST_F(OptionDialogsTest, TimeDialogAddsUpWhatWasEnteredOnOk) {
  struct EntryCase {
    const char* label;
    Clock start;
    Clock end;
    uint32_t timeStart;
    uint32_t timeEnd;
  };
  // The parts are added without limiting any of them: 90 minutes are 5400 seconds, and 2 hours
  // with 75 seconds are 7275. 1193047 hours make 4294969200 seconds, which is 4294967296 too many
  // to fit plus 1904, so 1904 is stored.
  const EntryCase cases[] = {
      {"minutes past 59 add up", {"0", "90", "0"}, {"2", "0", "75"}, 5400, 7275},
      {"empty end means up to the end", {"0", "0", "10"}, {"", "", ""}, 10, 0},
      {"letters count as 0", {"a", "1", "b"}, {"0", "x", "30"}, 60, 30},
      {"an end before the start is kept", {"1", "0", "0"}, {"0", "30", "0"}, 3600, 1800},
      {"the sum wraps as unsigned 32-bit", {"1193047", "0", "0"}, {"0", "0", "0"}, 1904, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Neither 3725 nor 99 is expected by any case, so an OK that stores nothing cannot pass.
    settings.TimeStart = 3725;
    settings.TimeEnd = 99;
    TimeRangeDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      EnterStart(window, c.start);
      EnterEnd(window, c.end);
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(c.timeStart, settings.TimeStart);
    EXPECT_EQ(c.timeEnd, settings.TimeEnd);
  }

  // 5400 seconds open the next time as 1, 30 and 0.
  settings.TimeStart = 5400;
  // A second dialog on the same block has to start from the stored seconds, not from the 90
  // minutes typed earlier.
  TimeRangeDialog again(settings);
  Run(again, IDD_TIME_RANGE, [&](HWND window) {
    ExpectClock({"1", "30", "0"}, StartShown(window));
    ClickButton(window, IDCANCEL);
  });
}

TEST_F(OptionDialogsTest, TimeDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    settings.TimeStart = 3725;
    settings.TimeEnd = 7200;
    TimeRangeDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      EnterStart(window, {"0", "0", "1"});
      // Stored by OK, the empty end would become 0, so the 7200 checked below shows that it was
      // not stored.
      EnterEnd(window, {"", "", ""});
      LeaveWithout(window, way);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(3725u, settings.TimeStart);
    EXPECT_EQ(7200u, settings.TimeEnd);
  }
}

// --- Sheet settings (109) ---

// The dialog's check boxes and the settings they stand for.
struct SheetBox {
  int id;
  bool AppSettingsBlock::*setting;
};
// The order counts: entry i belongs to column i of the `stored` rows in the test below. A new box
// needs a line here and a value in each of those rows.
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
    // Prints the row of three values, which is the only name a case has when it fails.
    SCOPED_TRACE(testing::PrintToString(before));
    for (size_t i = 0; i < before.size(); ++i)
      settings.*kSheetBoxes[i].setting = before[i];
    SheetSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_SHEET_SETTINGS, [&](HWND window) {
      EXPECT_FALSE(IsWindowEnabled(main.Hwnd())) << "the owner is disabled while the dialog runs";
      for (size_t i = 0; i < before.size(); ++i) {
        // IsDlgButtonChecked returns a number, so it is compared with BST_CHECKED to get a bool
        // that can be set against before[i].
        EXPECT_EQ(before[i], IsDlgButtonChecked(window, kSheetBoxes[i].id) == BST_CHECKED) << i;
        ClickButton(window, kSheetBoxes[i].id);
        EXPECT_NE(before[i], IsDlgButtonChecked(window, kSheetBoxes[i].id) == BST_CHECKED) << i;
        // The box has already flipped, but the block must still hold the old value at this point.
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
    // A mixed start, so that the clicks would give false, true, false if they were stored, and all
    // three checks would fail.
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

// --- About (105) ---

TEST_F(OptionDialogsTest, AboutDialogEndsWithOkEscAndTheCloseBox) {
  struct EndCase {
    const char* label;
    // A plain function pointer: the lambda converts to it because it captures nothing, and the two
    // helpers fit as they are.
    void (*press)(HWND);
  };
  const EndCase cases[] = {
      {"OK", [](HWND window) { ClickButton(window, IDOK); }},
      {"Esc", PressEscape},
      {"close box", PressCloseBox},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.label);
    AboutDialog dialog;
    const INT_PTR result = Run(dialog, IDD_ABOUT, [&](HWND window) { c.press(window); });
    // Esc and the close box give 1 here, the same as OK. In the option dialogs they give 0, but
    // this box has nothing to cancel.
    EXPECT_EQ(1, result);
  }
}

TEST_F(OptionDialogsTest, AboutHomePageButtonLeavesTheDialogOpen) {
  // rfind with position 0 can match at the very start only, so this tests the beginning of the
  // address without searching the rest.
  EXPECT_EQ(0u, std::string(kHomePageAddress).rfind("https://", 0)) << kHomePageAddress;
  AboutDialog dialog;
  std::vector<MessageBoxSeen> boxes;
  const INT_PTR result = Run(dialog, IDD_ABOUT, [&](HWND window) {
    // The about box's unnamed statics would look like a message box to the answerer.
    ShowWindow(window, SW_HIDE);
    // Has to be running before the click, so that a message box raised by the button is answered
    // and cannot hold up the test.
    MessageBoxAnswerer answerer(IDOK);
    ClickButton(window, IDC_ABOUT_HOMEPAGE);
    boxes = answerer.Stop();
    EXPECT_TRUE(IsWindow(window));
    // Checked while the script still runs: the button must neither close the window nor detach it
    // from the dialog object.
    EXPECT_EQ(window, dialog.Hwnd()) << "the about box is still running";
    // Undoes the hiding above once the answerer has stopped, so the box ends from its normal,
    // visible state.
    ShowWindow(window, SW_SHOW);
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(1, result);
  // A failure of the shell to open the page is not reported.
  for (const MessageBoxSeen& box : boxes)
    ADD_FAILURE() << "unexpected box: [" << box.caption << "] " << box.text;
}

}  // namespace
