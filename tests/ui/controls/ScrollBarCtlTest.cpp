/*
 * Checks how ScrollBarCtl turns scroll requests into positions, both for a window's own bars and
 * for scroll bar controls. Most requests are sent to the host window, which passes them to the
 * wrapper the test has set in it and logs the answer, so that pointer must be set before a message
 * is sent. The test then compares the logged answer with the bar's position. Other tests call
 * HandleScroll directly, and the drag test moves the real thumb with queued mouse messages to
 * reach positions that 16 bits cannot hold.
 */
#include <windows.h>

#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"
#include "ui/controls/ScrollBarCtl.h"

namespace {

const int kMinimum = 0;
const int kMaximum = 999;
// The maximum itself can be shown, so the last position is maximum - page + 1: 999 - 300 + 1 =
// 700.
const UINT kPage = 300;
const int kScrollControlId = 3001;
const int kOtherControlId = 3002;

// `thumb` matters only for the two thumb codes and is 0 for the rest. A start of 650 lies less
// than a page from the end: page down would reach 950 and has to stop at 700.
struct ScrollCase {
  const char* label;
  int start;
  UINT code;
  UINT thumb;
  int expected;
};

// Range 0..999 with a page of 300: the last position at which a whole page shows is 700.
const ScrollCase kCases[] = {
    {"line down", 650, SB_LINEDOWN, 0, 651},
    {"line up", 650, SB_LINEUP, 0, 649},
    {"line up at the top", 0, SB_LINEUP, 0, 0},
    {"page down past the last page", 650, SB_PAGEDOWN, 0, 700},
    {"page down inside", 100, SB_PAGEDOWN, 0, 400},
    {"page up", 650, SB_PAGEUP, 0, 350},
    {"page up past the top", 100, SB_PAGEUP, 0, 0},
    {"bottom", 650, SB_BOTTOM, 0, 700},
    {"top", 650, SB_TOP, 0, 0},
    {"thumb track past the last page", 650, SB_THUMBTRACK, 800, 700},
    {"thumb track inside", 650, SB_THUMBTRACK, 120, 120},
    {"thumb position", 650, SB_THUMBPOSITION, 699, 699},
    {"thumb beyond the maximum", 650, SB_THUMBPOSITION, 5000, 700},
    {"end scroll keeps the position", 650, SB_ENDSCROLL, 0, 650},
    {"unknown code keeps the position", 650, 99, 0, 650},
};

class ScrollBarCtlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Open());
    RECT bounds = {0, 0, 200, 20};
    control = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, bounds.left,
                              bounds.top, bounds.right, bounds.bottom, host.Hwnd(),
                              reinterpret_cast<HMENU>(kScrollControlId), nullptr, nullptr);
    // A second control that serves only as a wrong source of messages.
    other = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 30, 200, 20,
                            host.Hwnd(), reinterpret_cast<HMENU>(kOtherControlId), nullptr, nullptr);
    ASSERT_TRUE(control);
    ASSERT_TRUE(other);
  }
  void TearDown() override { DestroyWindow(host.Hwnd()); }

  // Sends each case as the system would and checks the answer and the bar's new position.
  void RunCases(ScrollBarCtl& bar, UINT message, HWND source) {
    bar.SetRange(kMinimum, kMaximum, kPage, 1, 1);
    for (const ScrollCase& c : kCases) {
      SCOPED_TRACE(c.label);
      // Each case sets its own start and clears the log, so no case depends on the one before it.
      bar.SetPos(c.start, 1);
      // Makes sure the start was taken as given, or the expected value would mean nothing.
      ASSERT_EQ(c.start, bar.GetPos());
      host.scrolls.clear();
      // The code travels in the low word and the thumb value in the high word, as the system packs
      // them. The source is null for a window's own bars.
      SendMessageA(host.Hwnd(), message, MAKEWPARAM(c.code, c.thumb),
                   reinterpret_cast<LPARAM>(source));
      ASSERT_EQ(1u, host.scrolls.size());
      EXPECT_EQ(c.expected, host.scrolls[0].result);
      EXPECT_EQ(c.expected, bar.GetPos());
    }
  }

  HostWindow host;
  HWND control = nullptr;
  HWND other = nullptr;
};

TEST_F(ScrollBarCtlTest, WindowVerticalBarClampsToRangeAndLastPage) {
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_VERT);
  EXPECT_EQ(host.Hwnd(), bar.Hwnd());
  EXPECT_EQ(SB_VERT, bar.barKind);
  host.verticalBar = &bar;
  RunCases(bar, WM_VSCROLL, nullptr);
}

TEST_F(ScrollBarCtlTest, WindowHorizontalBarClampsToRangeAndLastPage) {
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_HORZ);
  host.horizontalBar = &bar;
  RunCases(bar, WM_HSCROLL, nullptr);
}

TEST_F(ScrollBarCtlTest, ControlBarClampsToRangeAndLastPage) {
  ScrollBarCtl bar;
  bar.Init(control, SB_CTL);
  host.horizontalBar = &bar;
  RunCases(bar, WM_HSCROLL, control);
}

TEST_F(ScrollBarCtlTest, WindowBarIgnoresMessagesFromControls) {
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_VERT);
  bar.SetRange(kMinimum, kMaximum, kPage, 1, 1);
  bar.SetPos(650, 1);
  // -1 says that the message is not meant for this bar. It cannot be mistaken for a position here,
  // as the range starts at 0.
  EXPECT_EQ(-1, bar.HandleScroll(SB_TOP, 0, control));
  EXPECT_EQ(650, bar.GetPos());
}

TEST_F(ScrollBarCtlTest, ControlBarIgnoresOtherSources) {
  ScrollBarCtl bar;
  bar.Init(control, SB_CTL);
  bar.SetRange(kMinimum, kMaximum, kPage, 1, 1);
  bar.SetPos(650, 1);
  EXPECT_EQ(-1, bar.HandleScroll(SB_TOP, 0, other));
  EXPECT_EQ(-1, bar.HandleScroll(SB_TOP, 0, nullptr));
  EXPECT_EQ(650, bar.GetPos());
  // The same request from the bar's own control is obeyed, so it was the source that made the two
  // before it fail.
  EXPECT_EQ(0, bar.HandleScroll(SB_TOP, 0, control));
}

TEST_F(ScrollBarCtlTest, ControlBarFollowsItsOwnKeyboardScrolls) {
  ScrollBarCtl bar;
  bar.Init(control, SB_CTL);
  host.horizontalBar = &bar;
  bar.SetRange(kMinimum, kMaximum, kPage, 1, 1);
  bar.SetPos(650, 1);

  // The control turns keys into WM_HSCROLL requests to its parent.
  SendMessageA(control, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(control, WM_KEYDOWN, VK_END, 0);
  // The control may send further codes besides these two, so the log is only required to be long
  // enough and SB_BOTTOM is searched for.
  ASSERT_GE(host.scrolls.size(), 2u);
  EXPECT_EQ(static_cast<UINT>(SB_LINERIGHT), host.scrolls[0].code);
  EXPECT_EQ(651, host.scrolls[0].result);
  bool sawBottom = false;
  for (const HostWindow::Scroll& s : host.scrolls) {
    if (s.code == SB_BOTTOM) {
      sawBottom = true;
      EXPECT_EQ(700, s.result);
    }
  }
  EXPECT_TRUE(sawBottom);
  EXPECT_EQ(700, bar.GetPos());
}

TEST_F(ScrollBarCtlTest, PageLargerThanRangeStaysAtMinimum) {
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_VERT);
  // The range holds 100 positions and the page 150, so the last position works out as 109 - 150 +
  // 1 = -40. The minimum has to win over that limit, or the bar would leave its range.
  bar.SetRange(10, 109, 150, 1, 1);
  for (UINT code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_THUMBTRACK}) {
    SCOPED_TRACE(code);
    // The thumb value of 50 lies inside the range, yet even a thumb request must give 10.
    EXPECT_EQ(10, bar.HandleScroll(code, 50, nullptr));
    EXPECT_EQ(10, bar.GetPos());
  }
}

TEST_F(ScrollBarCtlTest, SetRangeDisablesOrHidesAnUnneededBar) {
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_VERT);
  // A page of 200 covers the whole range, so there is nothing to scroll. A fourth argument of 1
  // keeps such a bar in view but disabled; 0, used further down, hides it.
  bar.SetRange(0, 99, 200, 1, 1);
  SCROLLBARINFO info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetScrollBarInfo(host.Hwnd(), OBJID_VSCROLL, &info));
  // Element 0 is the state of the bar as a whole; the others describe its arrows, thumb and page
  // areas.
  EXPECT_EQ(0u, info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  EXPECT_NE(0u, info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);

  bar.SetRange(0, 99, 200, 0, 1);
  EXPECT_EQ(0, GetWindowLongA(host.Hwnd(), GWL_STYLE) & WS_VSCROLL);

  // Once there is something to scroll, the hidden bar must come back without any other call.
  bar.SetRange(0, 999, 300, 0, 1);
  EXPECT_NE(0, GetWindowLongA(host.Hwnd(), GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO range = {};
  range.cbSize = sizeof(range);
  range.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(host.Hwnd(), SB_VERT, &range));
  EXPECT_EQ(0, range.nMin);
  EXPECT_EQ(999, range.nMax);
  EXPECT_EQ(300u, range.nPage);
}

// A drag of the real thumb, well past what the 16-bit thumb value of WM_HSCROLL/WM_VSCROLL
// can carry: the sheet in the preview window can be that tall or wide.
const int kLongMaximum = 200000;
// The last position is 200000 - 1000 + 1 = 199001, about three times what 16 bits hold.
const UINT kLongPage = 1000;
const int kLargestMessagePosition = 0xFFFF;

struct DragCase {
  const char* label;
  WORD barKind;
  UINT message;
};

const DragCase kDragCases[] = {
    {"control bar", SB_CTL, WM_HSCROLL},
    {"window's vertical bar", SB_VERT, WM_VSCROLL},
    {"window's horizontal bar", SB_HORZ, WM_HSCROLL},
};

class ScrollBarDragTest : public ScrollBarCtlTest {
 protected:
  // The bar's rectangle on the screen and its thumb's first and last pixel along the bar.
  void ThumbOf(const DragCase& c, SCROLLBARINFO& info) {
    info = {};
    info.cbSize = sizeof(info);
    HWND window = c.barKind == SB_CTL ? control : host.Hwnd();
    // A scroll bar control is asked about itself as OBJID_CLIENT; a window's own bars are picked
    // by direction.
    LONG object = c.barKind == SB_CTL    ? OBJID_CLIENT
                  : c.barKind == SB_VERT ? OBJID_VSCROLL
                                         : OBJID_HSCROLL;
    ASSERT_TRUE(GetScrollBarInfo(window, object, &info));
  }

  // Presses the mouse on the thumb, moves it `distance` pixels along the bar and lets go. The
  // moves are queued first, so the bar's own tracking loop reads them as the mouse's.
  void Drag(const DragCase& c, int distance) {
    SCROLLBARINFO info;
    ThumbOf(c, info);
    const bool vertical = c.barKind == SB_VERT;
    const int across = vertical ? (info.rcScrollBar.left + info.rcScrollBar.right) / 2
                                : (info.rcScrollBar.top + info.rcScrollBar.bottom) / 2;
    // The thumb's pixels count from the start of the bar, so that start is added. For a bar at 100
    // with its thumb from 17 to 27, the mouse goes down at 100 + 22 = 122.
    const int along = (vertical ? info.rcScrollBar.top : info.rcScrollBar.left) +
                      (info.xyThumbTop + info.xyThumbBottom) / 2;
    POINT start = vertical ? POINT{across, along} : POINT{along, across};
    POINT end = vertical ? POINT{across, along + distance} : POINT{along + distance, across};

    // With the mouse captured, moves arrive in client coordinates of the tracking window.
    HWND tracker = c.barKind == SB_CTL ? control : host.Hwnd();
    POINT clientEnd = end;
    ScreenToClient(tracker, &clientEnd);
    const LPARAM endAt = MAKELPARAM(clientEnd.x, clientEnd.y);
    PostMessageA(tracker, WM_MOUSEMOVE, MK_LBUTTON, endAt);
    // The press below enters the bar's tracking loop, which ends when the button is released.
    // Without a release already in the queue, SendMessageA would not return.
    PostMessageA(tracker, WM_LBUTTONUP, 0, endAt);
    if (c.barKind == SB_CTL) {
      POINT clientStart = start;
      ScreenToClient(control, &clientStart);
      SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(clientStart.x, clientStart.y));
    } else {
      // Non-client mouse messages take screen coordinates, unlike the client coordinates the
      // control gets above, and the hit code names the bar that was pressed.
      SendMessageA(host.Hwnd(), WM_NCLBUTTONDOWN, vertical ? HTVSCROLL : HTHSCROLL,
                   MAKELPARAM(start.x, start.y));
    }
  }
};

TEST_F(ScrollBarDragTest, ThumbDragPastSixteenBitsLandsWhereTheMouseLeftIt) {
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.label);
    ScrollBarCtl bar;
    bar.Init(c.barKind == SB_CTL ? control : host.Hwnd(), c.barKind);
    // The direction not under test is set to null, so it does not keep the bar of the previous
    // round.
    host.horizontalBar = c.message == WM_HSCROLL ? &bar : nullptr;
    host.verticalBar = c.message == WM_VSCROLL ? &bar : nullptr;
    bar.SetRange(0, kLongMaximum, kLongPage, 1, 1);
    bar.SetPos(0, 1);
    UpdateWindow(host.Hwnd());

    SCROLLBARINFO before;
    ThumbOf(c, before);
    // At position 0 the thumb touches the first arrow, so its offset is also the length of an
    // arrow. For a bar of 200 pixels with arrows of 17, the distance is (200 - 34) * 2 / 3 = 110.
    const int barLength = c.barKind == SB_VERT ? before.rcScrollBar.bottom - before.rcScrollBar.top
                                               : before.rcScrollBar.right - before.rcScrollBar.left;
    // Two thirds of the way between the arrows: far past 65535, short of the end.
    const int distance = (barLength - 2 * before.xyThumbTop) * 2 / 3;
    host.scrolls.clear();
    Drag(c, distance);

    // What the bar says the drag reached, as it reported it with the drop.
    int dropped = -1;
    int thumbMessages = 0;
    for (const HostWindow::Scroll& s : host.scrolls) {
      ASSERT_EQ(c.message, s.message);
      if (s.code != SB_THUMBTRACK && s.code != SB_THUMBPOSITION)
        continue;
      ++thumbMessages;
      // The message holds only the low 16 bits: a drag to 130000 arrives as 64464. The answer must
      // therefore equal the position the bar itself reported, which the next check requires.
      EXPECT_EQ(static_cast<UINT>(s.trackPos & kLargestMessagePosition), s.thumb);
      EXPECT_EQ(s.trackPos, s.result);
      if (s.code == SB_THUMBPOSITION)
        dropped = s.trackPos;
    }
    // At least one message while dragging and one for the drop.
    EXPECT_GE(thumbMessages, 2);
    EXPECT_GT(dropped, kLargestMessagePosition);
    // Staying below 199001 shows that the position came from the drag and not from the limit at
    // the end.
    EXPECT_LT(dropped, kLongMaximum - static_cast<int>(kLongPage) + 1);
    EXPECT_EQ(dropped, bar.GetPos());

    // The thumb is drawn where the mouse let it go (one pixel of rounding).
    SCROLLBARINFO after;
    ThumbOf(c, after);
    EXPECT_NEAR(before.xyThumbTop + distance, after.xyThumbTop, 1);
  }
}

TEST_F(ScrollBarCtlTest, SixteenBitRangeTakesTheThumbValueOfTheMessage) {
  // Every position of 0..65535 fits the message, so its value is used as sent.
  ScrollBarCtl bar;
  bar.Init(host.Hwnd(), SB_VERT);
  // With a page of 1 the last position is 65535 - 1 + 1 = 65535, so the largest value is not cut.
  bar.SetRange(0, kLargestMessagePosition, 1, 1, 1);
  for (UINT code : {SB_THUMBTRACK, SB_THUMBPOSITION}) {
    SCOPED_TRACE(code);
    // Back to 0 for each code, so the second cannot pass on the position the first one left.
    bar.SetPos(0, 1);
    EXPECT_EQ(kLargestMessagePosition, bar.HandleScroll(code, kLargestMessagePosition, nullptr));
    EXPECT_EQ(kLargestMessagePosition, bar.GetPos());
  }
}

}  // namespace
