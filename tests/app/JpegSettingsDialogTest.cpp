/*
 * Tests the JPEG settings dialog by moving its trackbar with synthesized mouse and key messages
 * and comparing three things: the thumb, the label and the stored settings. The label has to
 * follow the thumb at once, while JPEGQuality and Progress change on OK alone. Each test sets the
 * fixture's settings, builds the dialog on them and passes Run a lambda that works the open window
 * and closes it; what was stored is checked after Run returns.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/JpegSettingsDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/OptionDialogFixture.h"
#include "tests/app/SettingsTestSupport.h"

namespace {

HWND TrackBarOf(HWND dialog) {
  return GetDlgItem(dialog, IDC_JPEG_QUALITY);
}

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
  const int y = (thumb.top + thumb.bottom) / 2;
  int x = (thumb.left + thumb.right) / 2;
  // Pressing at the middle of the thumb takes hold of it; a press on the channel would page
  // instead.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // The direction is fixed here: from 85 to 40 it is -1. The loop also ends at the edge of the
  // bar, so a target that the pixel steps jump over gives a wrong position to the caller, not an
  // endless drag.
  const int step = ThumbAt(dialog) < target ? 1 : -1;
  while (ThumbAt(dialog) != target && x > client.left && x < client.right) {
    x += step;
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(std::to_string(ThumbAt(dialog)), ItemText(dialog, IDC_JPEG_QUALITY_VALUE))
        << "while dragging at x " << x;
  }
  // Ends the drag; without it the trackbar would keep the mouse captured.
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  return ThumbAt(dialog);
}

// The messages go straight to the window, so they need no focus and pass by the dialog's own key
// handling.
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
    const DWORD* placed =
        reinterpret_cast<const DWORD*>(SendMessageA(TrackBarOf(window), TBM_GETPTICS, 0, 0));
    // TBM_GETNUMTICS counts both ends, while the array from TBM_GETPTICS leaves them out. Hence 13
    // - 2 = 11 entries may be read, and a wrong count must stop the lambda before the pointer
    // arithmetic.
    ASSERT_EQ(13, tics) << "eleven tics plus the two ends";
    ASSERT_NE(nullptr, placed);
    std::vector<DWORD> positions(placed, placed + tics - 2);
    EXPECT_EQ((std::vector<DWORD>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), positions);
    EXPECT_FALSE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));

    EXPECT_EQ(40, DragThumbTo(window, 40));
    EXPECT_EQ("40", ItemText(window, IDC_JPEG_QUALITY_VALUE));
    ClickButton(window, IDC_JPEG_PROGRESSIVE);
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
    settings.JPEGQuality = 85;
    // Starts ticked, the reverse of the test above, so the click clears the box and a stored edit
    // would show as 0.
    settings.Progress = 1;
    JpegSettingsDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
      EXPECT_TRUE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));
      EXPECT_EQ(40, DragThumbTo(window, 40));
      ClickButton(window, IDC_JPEG_PROGRESSIVE);
      LeaveWithout(window, way);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(85, settings.JPEGQuality);
    EXPECT_EQ(1, settings.Progress);
  }
}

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
    // Fixes the page at 20, which makes the steps predictable: PageUp from 99 gives 79, and
    // PageDown brings back 99. Each key starts where the one before it ended, so the order of the
    // rows matters.
    SendMessageA(TrackBarOf(window), TBM_SETPAGESIZE, 0, 20);
    for (const KeyCase& k : keys) {
      SCOPED_TRACE(k.label);
      PressKey(TrackBarOf(window), k.key);
      EXPECT_EQ(k.label, ItemText(window, IDC_JPEG_QUALITY_VALUE));
      EXPECT_EQ(k.label, std::to_string(ThumbAt(window)));
    }
    ClickButton(window, IDOK);
  });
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
    // Shown as ticked and stored as 1, since OK takes the state of the box and not the old number.
    settings.Progress = 7;
    JpegSettingsDialog dialog(settings);
    Run(dialog, IDD_JPEG_SETTINGS, [&](HWND window) {
      EXPECT_EQ(c.label, ItemText(window, IDC_JPEG_QUALITY_VALUE));
      EXPECT_EQ(c.thumb, ThumbAt(window));
      EXPECT_TRUE(IsDlgButtonChecked(window, IDC_JPEG_PROGRESSIVE));
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(c.thumb, settings.JPEGQuality);
    EXPECT_EQ(1, settings.Progress);
  }
}

}  // namespace
