/*
 * Checks how ChildControl finds, creates and answers for a control inside a parent window. Finish
 * is called directly with a handled flag, an out-value and a message. A control without a previous
 * procedure falls back to DefWindowProc, while one with a previous procedure passes on just the
 * unhandled messages. The recording procedure stands in for that previous one and notes its
 * arguments in a global list, which a test must clear before it counts calls. The remaining tests
 * cover lookup by id and creation, including what is left in the object after a failure.
 */
#include <windows.h>

#include <vector>

#include "WindowTestSupport.h"
#include "gtest/gtest.h"
#include "ui/window/ChildControl.h"

namespace {

const int kChildId = 77;
const LRESULT kPreviousAnswer = 99;

struct ProcCall {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure is a plain callback with no place for a test's own pointer.
std::vector<ProcCall> gPreviousCalls;

LRESULT CALLBACK PreviousProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gPreviousCalls.push_back(ProcCall{window, message, wParam, lParam});
  return kPreviousAnswer;
}

// A hidden top-level parent with one static child "abc" of id kChildId.
class ParentWithChild {
 public:
  ParentWithChild() {
    parent_ = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    child_ = CreateWindowExA(0, "STATIC", "abc", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChildId)),
                             GetModuleHandleA(nullptr), nullptr);
  }
  // The child goes with its parent, as does a control that a test created under the same parent.
  ~ParentWithChild() { DestroyWindow(parent_); }
  HWND parent() const { return parent_; }
  HWND child() const { return child_; }

 private:
  HWND parent_;
  HWND child_;
};

}  // namespace

TEST(ChildControl, FinishWithoutPreviousProcedureAlwaysAsksDefWindowProc) {
  ParentWithChild windows;
  ChildControl control;
  control.AttachDlgItem(windows.parent(), kChildId);
  ASSERT_EQ(windows.child(), control.Hwnd());
  for (int notHandled : {0, 1}) {
    SCOPED_TRACE(notHandled);
    // The 3 is the length of "abc". The out-value 0x55 is ignored for both flags, so the default
    // procedure must have answered.
    EXPECT_EQ(3, control.Finish(notHandled, 0x55, WM_GETTEXTLENGTH, 0, 0));
  }
}

TEST(ChildControl, FinishWithPreviousProcedureCallsItOnlyWhenNotHandled) {
  ParentWithChild windows;
  ChildControl control;
  control.AttachDlgItem(windows.parent(), kChildId);
  control.prevWndProc = PreviousProc;
  gPreviousCalls.clear();

  EXPECT_EQ(kPreviousAnswer, control.Finish(1, 0x55, WM_USER + 3, 12, 34));
  ASSERT_EQ(1u, gPreviousCalls.size());
  EXPECT_EQ(windows.child(), gPreviousCalls[0].window);
  EXPECT_EQ(static_cast<UINT>(WM_USER + 3), gPreviousCalls[0].message);
  EXPECT_EQ(12u, gPreviousCalls[0].wParam);
  EXPECT_EQ(34, gPreviousCalls[0].lParam);

  // A handled message gives 0, neither the out-value 0x55 nor the previous procedure's 99, and the
  // call count stays at 1.
  EXPECT_EQ(0, control.Finish(0, 0x55, WM_USER + 3, 12, 34));
  EXPECT_EQ(1u, gPreviousCalls.size());
}

TEST(ChildControl, AttachDlgItemFindsTheControlOrNothing) {
  ParentWithChild windows;
  ChildControl control;
  control.AttachDlgItem(windows.parent(), kChildId);
  EXPECT_EQ(windows.child(), control.Hwnd());
  // The same object is used again, so a failed lookup must replace the old handle with null
  // instead of keeping it.
  control.AttachDlgItem(windows.parent(), kChildId + 1);
  EXPECT_EQ(nullptr, control.Hwnd());
}

TEST(ChildControl, CreateChildPlacesAnUnboundControl) {
  ParentWithChild windows;
  ChildControl control;
  const RECT bounds = {5, 6, 70, 40};  // x, y, width, height
  ASSERT_EQ(1,
            control.CreateChild(0, "STATIC", WS_CHILD | WS_VISIBLE, bounds, windows.parent(), 321));
  ASSERT_NE(nullptr, control.Hwnd());
  EXPECT_EQ(windows.parent(), GetParent(control.Hwnd()));
  EXPECT_EQ(321, GetDlgCtrlID(control.Hwnd()));
  RECT placed;
  GetWindowRect(control.Hwnd(), &placed);
  // GetWindowRect answers in screen coordinates. The RECT is mapped as two points into the
  // parent's client area, where right is 5 + 70 = 75 and bottom is 6 + 40 = 46.
  MapWindowPoints(nullptr, windows.parent(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(5, placed.left);
  EXPECT_EQ(6, placed.top);
  EXPECT_EQ(75, placed.right);
  EXPECT_EQ(46, placed.bottom);
  EXPECT_EQ(0, GetWindowTextLengthA(control.Hwnd()));
  // Empty user data means that no object is bound to the control, unlike a window made by
  // Window::Create.
  EXPECT_EQ(0, GetWindowLongPtrA(control.Hwnd(), GWLP_USERDATA));

  // The batch list's form: hidden, sorted, id 5000.
  ChildControl list;
  ASSERT_EQ(1, list.CreateChild(0, "LISTBOX", WS_CHILD | LBS_SORT, RECT{0, 0, 100, 100},
                                windows.parent(), 5000));
  EXPECT_EQ(5000, GetDlgCtrlID(list.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(list.Hwnd()));
  // "b" is added before "A", so without LBS_SORT index 0 would hold "b".
  SendMessageA(list.Hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
  SendMessageA(list.Hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A"));
  char first[8] = "";
  SendMessageA(list.Hwnd(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_STREQ("A", first);

  HeldWindow<ChildControl> missing;
  // The object starts with a handle, so the null expected below must come from the failed
  // creation.
  missing.Hold(windows.child());
  EXPECT_EQ(0,
            missing.CreateChild(0, "NoSuchPindarelClass", WS_CHILD, bounds, windows.parent(), 322));
  EXPECT_EQ(nullptr, missing.Hwnd());
}
