/*
 * Drives a TrackBarCtl attached to a real Windows trackbar and checks that it and the control
 * agree on range, tics and position. The fixture opens a host window, puts the trackbar and an
 * unrelated button in it, attaches the wrapper by control id and registers it with the host.
 * Scroll messages then reach the host, whose list of scrolls holds the code and the resulting
 * position. Expected positions are compared with that list and with the control itself, so a right
 * answer with an unmoved thumb still fails.
 */
#include <windows.h>

#include <commctrl.h>

#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"
#include "ui/controls/TrackBarCtl.h"

namespace {

const int kTrackBarId = 1010;
const int kOtherId = 1011;
// With a minimum other than 0, the answer for TB_TOP differs from a plain 0 and from the -1 given
// for other controls.
const int kMinimum = 10;
const int kMaximum = 100;

class TrackBarCtlTest : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    ASSERT_TRUE(host.Open());
    made = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_HORZ, 10, 10, 300,
                           30, host.Hwnd(), reinterpret_cast<HMENU>(kTrackBarId), nullptr, nullptr);
    other = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE, 10, 50, 50, 20, host.Hwnd(),
                            reinterpret_cast<HMENU>(kOtherId), nullptr, nullptr);
    ASSERT_TRUE(made);
    track.AttachDlgItem(host.Hwnd(), kTrackBarId);
    ASSERT_EQ(made, track.Hwnd());
    host.trackBar = &track;
    // The range goes first, because a trackbar clamps a new position to the range in force.
    track.SetRange(kMinimum, kMaximum, 1);
    track.SetPos(50, 1);
  }
  // Destroying the host also destroys the trackbar and the button, which are its children.
  void TearDown() override { DestroyWindow(host.Hwnd()); }

  int Position() { return static_cast<int>(SendMessageA(made, TBM_GETPOS, 0, 0)); }

  HostWindow host;
  TrackBarCtl track;
  HWND made = nullptr;
  HWND other = nullptr;
};

TEST_F(TrackBarCtlTest, SetRangePosAndTicReachTheControl) {
  EXPECT_EQ(kMinimum, SendMessageA(made, TBM_GETRANGEMIN, 0, 0));
  EXPECT_EQ(kMaximum, SendMessageA(made, TBM_GETRANGEMAX, 0, 0));
  EXPECT_EQ(50, Position());
  EXPECT_EQ(50, track.Send(TBM_GETPOS, 0, 0));

  EXPECT_TRUE(track.SetTic(30));
  EXPECT_TRUE(track.SetTic(70));
  ASSERT_EQ(2, SendMessageA(made, TBM_GETNUMTICS, 0, 0) - 2);  // plus the two end tics
  // TBM_GETTIC leaves out the two end tics, so index 0 is the first tic set by SetTic.
  EXPECT_EQ(30, SendMessageA(made, TBM_GETTIC, 0, 0));
  EXPECT_EQ(70, SendMessageA(made, TBM_GETTIC, 1, 0));
}

TEST_F(TrackBarCtlTest, ScrollCodesGiveTheShownPosition) {
  struct Case {
    const char* label;
    int start;
    UINT code;
    UINT thumb;
    int expected;
  };
  const Case cases[] = {
      {"thumb track", 50, TB_THUMBTRACK, 42, 42},
      {"thumb position", 50, TB_THUMBPOSITION, 99, 99},
      {"top whatever the thumb", 50, TB_TOP, 77, kMinimum},
      {"bottom", 50, TB_BOTTOM, 0, kMaximum},
      // Line and page codes arrive after the trackbar has moved itself.
      {"line up", 49, TB_LINEUP, 0, 49},
      {"page down", 68, TB_PAGEDOWN, 0, 68},
      {"end track", 33, TB_ENDTRACK, 0, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SendMessageA(made, TBM_SETPOS, TRUE, c.start);
    host.scrolls.clear();
    // Sent by hand, the message does not move the trackbar. For "thumb track" it stands at 50
    // until the wrapper handles thumb 42, and both the answer and the control must then say 42.
    SendMessageA(host.Hwnd(), WM_HSCROLL, MAKEWPARAM(c.code, c.thumb),
                 reinterpret_cast<LPARAM>(made));
    ASSERT_EQ(1u, host.scrolls.size());
    EXPECT_EQ(c.expected, host.scrolls[0].result);
    EXPECT_EQ(c.expected, Position());
  }
}

TEST_F(TrackBarCtlTest, FollowsTheTrackbarsOwnKeyboardMoves) {
  SendMessageA(made, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(made, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(made, WM_KEYDOWN, VK_NEXT, 0);
  // Without a WM_KEYUP there is no TB_ENDTRACK, so three keys give exactly three scrolls.
  ASSERT_EQ(3u, host.scrolls.size());
  EXPECT_EQ(static_cast<UINT>(TB_LINEDOWN), host.scrolls[0].code);
  EXPECT_EQ(51, host.scrolls[0].result);
  EXPECT_EQ(static_cast<UINT>(TB_TOP), host.scrolls[1].code);
  EXPECT_EQ(kMinimum, host.scrolls[1].result);
  EXPECT_EQ(static_cast<UINT>(TB_PAGEDOWN), host.scrolls[2].code);
  EXPECT_GT(host.scrolls[2].result, kMinimum);
  EXPECT_EQ(Position(), host.scrolls[2].result);
}

TEST_F(TrackBarCtlTest, IgnoresOtherControls) {
  EXPECT_EQ(-1, track.HandleScroll(TB_TOP, 0, other));
  EXPECT_EQ(-1, track.HandleScroll(TB_THUMBTRACK, 80, nullptr));
  // Had TB_TOP been taken for the wrapper's own trackbar, the position would now be 10.
  EXPECT_EQ(50, Position());
}

}  // namespace
