/*
 * Checks the list box CreateBatchQueue makes under a window: its place, style and sorting, and
 * that it goes away with its parent. The box is reached through the global BatchQueue, which
 * outlives the test. The worker's message number and the lock-free stop byte are checked at
 * compile time.
 */
#include "sheet/RunState.h"

#include <windows.h>

#include <cstring>

#include "app/text/TextBuffer.h"
#include "gtest/gtest.h"
#include "ui/window/Window.h"

namespace {

static_assert(WM_JOB_FINISHED == 1025, "the worker's report is WM_USER + 1");
static_assert(std::atomic<uint8_t>::is_always_lock_free, "StopRequest is a plain atomic byte");

const char kParentClass[] = "RunStateTestParent";

TEST(BatchQueue, MadeHiddenAndSortedUnderItsParent) {
  // Static, so the class is registered once even if the test is repeated in one process; a second
  // registration would fail.
  static const ATOM atom = Window::RegisterWindowClass(
      kParentClass, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr, 0);
  ASSERT_NE(0, atom);
  Window parent;
  // The parent has to be visible: IsWindowVisible is also false under a hidden parent, so the
  // check below would prove nothing about the list box.
  ASSERT_EQ(1, parent.Create(0, kParentClass, "parent", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200,
                             nullptr, nullptr));

  ASSERT_EQ(1, CreateBatchQueue(parent.hwnd));
  ASSERT_TRUE(BatchQueue.hwnd);
  EXPECT_EQ(BatchQueue.hwnd, GetDlgItem(parent.hwnd, kBatchQueueId));
  EXPECT_EQ(parent.hwnd, GetParent(BatchQueue.hwnd));
  char className[32] = "";
  GetClassNameA(BatchQueue.hwnd, className, sizeof(className));
  EXPECT_EQ(0, lstrcmpiA("LISTBOX", className));
  const LONG_PTR style = GetWindowLongPtrA(BatchQueue.hwnd, GWL_STYLE);
  // Compares the whole style, so an added border, scroll bar or WS_VISIBLE would fail too.
  EXPECT_EQ(WS_CHILD | LBS_SORT, style) << std::hex << style;
  EXPECT_EQ(0, GetWindowLongPtrA(BatchQueue.hwnd, GWL_EXSTYLE));
  EXPECT_FALSE(IsWindowVisible(BatchQueue.hwnd));
  EXPECT_EQ(0, GetWindowTextLengthA(BatchQueue.hwnd));
  RECT rect = {};
  GetWindowRect(BatchQueue.hwnd, &rect);
  // Turns the screen rectangle into the parent's client coordinates, taking it as two points.
  MapWindowPoints(nullptr, parent.hwnd, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(100, rect.right - rect.left);
  // Without LBS_NOINTEGRALHEIGHT the list box trims its height to whole entries.
  EXPECT_GT(rect.bottom - rect.top, 0);
  EXPECT_LE(rect.bottom - rect.top, 100);

  // Directory order in, the list box's case-insensitive order out.
  for (const char* name : {"b.avi", "A.avi", "c.avi"})
    EXPECT_GE(BatchQueue.AddString(name), 0);
  ASSERT_EQ(3, BatchQueue.Send(LB_GETCOUNT, 0, 0));
  const char* const sorted[] = {"A.avi", "b.avi", "c.avi"};
  TextBuffer entry;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<LRESULT>(std::strlen(sorted[i])), BatchQueue.GetText(i, entry));
    EXPECT_STREQ(sorted[i], entry.Chars());
  }

  // The preview window takes the list box with it.
  DestroyWindow(parent.hwnd);
  EXPECT_FALSE(IsWindow(BatchQueue.hwnd));
  // The handle is dead by now; clearing it keeps the global from pointing at a destroyed window.
  BatchQueue.hwnd = nullptr;
}

}  // namespace
