/*
 * Checks the window operations and the warning box against real windows, comparing what the object
 * reports with what Win32 itself says. Each test builds an object, binds it to a popup, acts
 * through the object and then reads the result back, mostly from the handle. The object is
 * declared before its popup, so the popup's destructor runs while the object still exists. The
 * centring arithmetic is tested on plain rectangles first, where the screen has no influence, and
 * then on windows placed in the actual work area.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "Recording.h"
#include "WindowTestSupport.h"
#include "base/ShowWarning.h"
#include "gtest/gtest.h"
#include "ui/window/Window.h"

namespace {

// A window of the test class bound to `object`. WS_POPUP without a caption: Wine leaves
// such windows to itself rather than to a window manager, so showing and hiding is quick.
class ScopedPopup {
 public:
  // The class has to be registered before Create can name it. The handle is copied so that the
  // destructor does not depend on what the object holds by then.
  ScopedPopup(Window& object, int x, int y, int width, int height, DWORD style = WS_POPUP) {
    RegisterTestWindowClass();
    object.Create(0, kTestWindowClass, "popup", style, x, y, width, height, nullptr, nullptr);
    window_ = object.Hwnd();
  }
  ~ScopedPopup() {
    if (IsWindow(window_)) {
      DestroyWindow(window_);
    }
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The work area is the primary screen without the taskbar, so its top-left need not be (0, 0).
RECT WorkArea() {
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// A RECT's right and bottom edges lie just outside it, so the plain differences are the width and
// height.
void ExpectAt(HWND window, LONG x, LONG y, LONG width, LONG height) {
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(x, rect.left);
  EXPECT_EQ(y, rect.top);
  EXPECT_EQ(width, rect.right - rect.left);
  EXPECT_EQ(height, rect.bottom - rect.top);
}

}  // namespace

TEST(Center, PositionIsCentredOnTheReferenceThenKeptInTheWorkArea) {
  struct Row {
    const char* label;
    RECT work;
    SIZE size;
    RECT reference;
    POINT expected;
  };
  const RECT work = {0, 0, 1024, 738};
  // With the larger reference, x is 100 + (500 - 200) / 2 = 250 and y is 120 + (400 - 100) / 2 =
  // 270. Near the corner, the start is the reference's top-left (900, 600), which is then pulled
  // back to 1024 - 400 = 624 and 738 - 300 = 438 so that the window ends at the work area's edge.
  const Row rows[] = {
      {"work area, fits", work, {400, 300}, work, {312, 219}},
      {"odd space rounds down", {0, 0, 1025, 739}, {400, 300}, {0, 0, 1025, 739}, {312, 219}},
      {"wider than the work area", work, {1200, 300}, work, {0, 219}},
      {"larger both ways", work, {1200, 900}, work, {0, 0}},
      {"work area not at the origin",
       {50, 30, 1074, 768},
       {1200, 900},
       {50, 30, 1074, 768},
       {50, 30}},
      {"work area left of the origin",
       {-1024, 0, 0, 738},
       {400, 300},
       {-1024, 0, 0, 738},
       {-712, 219}},
      {"larger reference", work, {200, 100}, {100, 120, 600, 520}, {250, 270}},
      {"smaller reference: its top-left", work, {400, 300}, {100, 120, 300, 250}, {100, 120}},
      {"smaller reference near the corner", work, {400, 300}, {900, 600, 1000, 700}, {624, 438}},
      {"reference off the left edge", work, {400, 300}, {-500, -400, -100, -100}, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const POINT at = CenteredPosition(row.work, row.size, row.reference);
    EXPECT_EQ(row.expected.x, at.x);
    EXPECT_EQ(row.expected.y, at.y);
  }
}

TEST(Center, MovesTheRealWindowAndKeepsItsSize) {
  const RECT work = WorkArea();
  const LONG workWidth = work.right - work.left;
  const LONG workHeight = work.bottom - work.top;
  // The first window must fit with room to spare, or the expected position would come from the
  // clamping and not from the centring.
  ASSERT_GT(workWidth, 400);
  ASSERT_GT(workHeight, 300);

  Window window;
  ScopedPopup popup(window, 3, 4, 400, 300);
  ASSERT_NE(nullptr, popup.get());
  window.Center(nullptr);
  ExpectAt(popup.get(), work.left + (workWidth - 400) / 2, work.top + (workHeight - 300) / 2, 400,
           300);

  Window reference;
  // This reference has the same rectangle as the "larger reference" row above, so the same (250,
  // 270) is expected of a 200 by 100 window.
  ScopedPopup referencePopup(reference, 100, 120, 500, 400);
  Window small;
  ScopedPopup smallPopup(small, 0, 0, 200, 100);
  small.Center(referencePopup.get());
  ExpectAt(smallPopup.get(), 250, 270, 200, 100);

  Window large;
  // Centring alone would put the left edge 100 pixels and the top edge 50 pixels outside the work
  // area; the expected position is its top-left corner instead.
  ScopedPopup largePopup(large, 10, 10, workWidth + 200, workHeight + 100);
  large.Center(nullptr);
  ExpectAt(largePopup.get(), work.left, work.top, workWidth + 200, workHeight + 100);
}

TEST(WindowOps, NormalPositionIsTheRestoredOneWhenMaximisedOrMinimised) {
  Window window;
  ScopedPopup popup(window, 123, 77, 300, 200, WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  ASSERT_NE(nullptr, popup.get());
  struct Row {
    int show;
    const char* label;
  };
  const Row rows[] = {{SW_SHOWNOACTIVATE, "normal"},
                      {SW_MAXIMIZE, "maximised"},
                      {SW_MINIMIZE, "minimised"},
                      {SW_RESTORE, "restored"}};
  // The rows build on one another: the same window goes from state to state, and its normal
  // position has to survive each change.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    window.Show(row.show);
    RECT rect;
    window.WindowRect(rect);
    if (row.show == SW_MAXIMIZE || row.show == SW_MINIMIZE) {
      EXPECT_FALSE(rect.left == 123 && rect.top == 77);  // the window did move
    }
    // A start value that differs from the expected one shows that the call really wrote the point.
    POINT point = {-1, -1};
    EXPECT_EQ(1, window.GetNormalPosition(point));
    EXPECT_EQ(123, point.x);
    EXPECT_EQ(77, point.y);
  }

  HeldWindow<Window> gone;
  // The held value is meant to name no window, so the query fails: the answer is 0 and the
  // caller's point keeps its old contents.
  gone.Hold(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001)));
  POINT untouched = {-5, -6};
  EXPECT_EQ(0, gone.GetNormalPosition(untouched));
  EXPECT_EQ(-5, untouched.x);
  EXPECT_EQ(-6, untouched.y);
}

TEST(WindowOps, GeometryTextIconsAndLongs) {
  Window window;
  ScopedPopup popup(window, 10, 20, 300, 200, WS_POPUP | WS_CAPTION);
  ASSERT_NE(nullptr, popup.get());

  SIZE size = {};
  // WindowSize returns a reference to its own argument, which comparing the addresses proves.
  EXPECT_EQ(&size, &window.WindowSize(size));
  EXPECT_EQ(300, size.cx);
  EXPECT_EQ(200, size.cy);
  RECT client;
  ASSERT_TRUE(window.ClientRect(client));
  window.ClientSize(size);
  EXPECT_EQ(client.right - client.left, size.cx);
  EXPECT_EQ(client.bottom - client.top, size.cy);
  EXPECT_LT(size.cy, 200);  // the caption is not client area

  ASSERT_TRUE(window.MoveTo(40, 50));
  ExpectAt(popup.get(), 40, 50, 300, 200);

  // UTF-8: three bytes for each Japanese and Hangul character, four for the emoji.
  const char kTitle[] = "ウィンドウ 한국 🎬";
  ASSERT_TRUE(window.SetText(kTitle));
  char title[32] = "";
  GetWindowTextA(popup.get(), title, sizeof(title));
  EXPECT_STREQ(kTitle, title);
  // Five Japanese characters take 15 bytes, two Hangul ones 6, the emoji 4 and the two spaces 2,
  // which makes 27. The length therefore counts bytes, not characters.
  EXPECT_EQ(27, window.Send(WM_GETTEXTLENGTH, 0, 0));

  HICON first = LoadIcon(nullptr, IDI_APPLICATION);
  HICON second = LoadIcon(nullptr, IDI_WARNING);
  // SetIcon answers the icon that was there before. The big and small icons are separate slots, so
  // the small one still starts out null after two changes to the big one.
  EXPECT_EQ(nullptr, window.SetIcon(ICON_BIG, first));
  EXPECT_EQ(first, window.SetIcon(ICON_BIG, second));
  EXPECT_EQ(nullptr, window.SetIcon(ICON_SMALL, first));

  // The binding slot holds the whole object pointer, and pointer-sized values survive in it.
  const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCll);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&window),
            SetWindowLongPtrA(popup.get(), GWLP_USERDATA, wide));
  // The object pointer must go back before the window gets another message, because the window
  // procedure finds its object through this slot.
  EXPECT_EQ(wide,
            SetWindowLongPtrA(popup.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window)));
}

TEST(WindowOps, ShowAndInvalidate) {
  WindowLog window;  // answers nothing itself
  ScopedPopup popup(window, 10, 20, 200, 150);
  ASSERT_NE(nullptr, popup.get());
  EXPECT_EQ(0, window.Show(SW_SHOWNOACTIVATE));  // was hidden
  EXPECT_TRUE(IsWindowVisible(popup.get()));

  struct Row {
    const char* label;
    bool all;
    RECT rect;
    int erase;
    RECT expected;
    bool erased;
  };
  // The popup has no border or caption, so its client area is the full 200 by 150, which is what
  // invalidating everything must yield.
  const Row rows[] = {
      {"part, with erase", false, {10, 10, 20, 30}, TRUE, {10, 10, 20, 30}, true},
      {"part, without erase", false, {5, 6, 7, 8}, FALSE, {5, 6, 7, 8}, false},
      {"all", true, {}, 0, {0, 0, 200, 150}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Clearing the update region first keeps the previous paint or the showing of the window from
    // widening this row's rectangle.
    ValidateRect(popup.get(), nullptr);
    EXPECT_TRUE(row.all ? window.InvalidateAll() : window.Invalidate(&row.rect, row.erase));
    RECT update;
    // FALSE asks for the rectangle without erasing, which leaves the erase request pending for
    // BeginPaint below.
    ASSERT_TRUE(GetUpdateRect(popup.get(), &update, FALSE));
    EXPECT_TRUE(EqualRect(&row.expected, &update));
    window.seen.clear();
    PAINTSTRUCT paint;
    // BeginPaint sends WM_ERASEBKGND when the update region is marked for erasing. That message
    // passes through Dispatch, so the log shows whether the erase flag got through.
    BeginPaint(popup.get(), &paint);
    EndPaint(popup.get(), &paint);
    bool erased = false;
    for (const WindowLog::Seen& seen : window.seen) {
      erased = erased || seen.message == WM_ERASEBKGND;
    }
    EXPECT_EQ(row.erased, erased);
  }
  EXPECT_NE(0, window.Show(SW_HIDE));  // was visible
  EXPECT_FALSE(IsWindowVisible(popup.get()));
}

TEST(ShowWarning, TaskModalWarningWithNoOwnerAndTheSystemCaption) {
  // The probe is another window of this thread; whether it is enabled while a box is up tells a
  // task-modal box from a plain one.
  Window probe;
  ScopedPopup probePopup(probe, 0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(IsWindowEnabled(probePopup.get()));

  // A box asked for with no caption and no task-modal flag, for comparison.
  BoxSeen plain;
  {
    // MessageBoxA does not return until its box is closed, so the watcher has to be in place
    // before the call.
    BoxWatcher watcher(probePopup.get());
    MessageBoxA(nullptr, "plain", nullptr, MB_OK);
    plain = watcher.Wait();
  }
  ASSERT_TRUE(plain.found);
  EXPECT_TRUE(plain.probeEnabledWhileShown);

  const char kText[] = "動画ファイルを開けません";
  BoxWatcher watcher(probePopup.get());
  EXPECT_EQ(IDOK, ShowWarning(kText));
  const BoxSeen seen = watcher.Wait();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(kText, seen.text);
  EXPECT_FALSE(seen.caption.empty());
  // A null caption makes the system supply its own, which depends on the language, so it is
  // compared with the plain box's caption and not with a fixed text.
  EXPECT_EQ(plain.caption, seen.caption);
  EXPECT_EQ(nullptr, seen.owner);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), seen.icon);
  EXPECT_EQ(std::vector<int>{IDOK}, seen.visibleButtons);
  // Task-modal: the thread's other windows are disabled while the box shows.
  EXPECT_FALSE(seen.probeEnabledWhileShown);
  // The disabling has to end with the box, or the thread's windows would stay dead to input.
  EXPECT_TRUE(IsWindowEnabled(probePopup.get()));
}
