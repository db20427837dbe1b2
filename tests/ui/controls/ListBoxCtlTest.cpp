/*
 * Drives the list box wrapper against real LISTBOX controls made inside a host window. Each test
 * creates its own list, fills it through the wrapper, then compares the returned lengths, texts
 * and error codes. TextBuffer is the receiving side, so its growth on long entries and its
 * unchanged state after a failed read are checked as well.
 */
#include "ui/controls/ListBoxCtl.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"

namespace {

const int kListId = 5000;

class ListBoxCtlTest : public HostWindowTest {};

TEST_F(ListBoxCtlTest, ListBoxIsMadeHiddenAndSorted) {
  ListBoxCtl list;
  RECT bounds = {0, 0, 100, 100};
  ASSERT_EQ(1, list.Create(0, WS_CHILD | LBS_SORT, bounds, host.Hwnd(), kListId));
  ASSERT_TRUE(list.Hwnd());
  EXPECT_EQ(list.Hwnd(), GetDlgItem(host.Hwnd(), kListId));
  EXPECT_FALSE(IsWindowVisible(list.Hwnd()));
  char className[32] = {};
  GetClassNameA(list.Hwnd(), className, sizeof(className));
  EXPECT_EQ(0, lstrcmpiA(className, "LISTBOX"));

  EXPECT_GE(list.AddString("b.avi"), 0);
  EXPECT_GE(list.AddString("C.wmv"), 0);
  // The sort ignores case, so this entry goes to index 0, and "b.avi" later precedes "C.wmv"; by
  // byte value "C" (0x43) would come before "b" (0x62).
  EXPECT_EQ(0, list.AddString("A.mpg"));
  ASSERT_EQ(3, list.Send(LB_GETCOUNT, 0, 0));

  const char* sorted[] = {"A.mpg", "b.avi", "C.wmv"};
  TextBuffer text;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<LRESULT>(std::strlen(sorted[i])), list.GetTextLength(i));
    EXPECT_EQ(static_cast<LRESULT>(std::strlen(sorted[i])), list.GetText(i, text));
    EXPECT_STREQ(sorted[i], text.Chars());
  }
}

TEST_F(ListBoxCtlTest, ListBoxGetTextGrowsTheBufferForLongEntries) {
  ListBoxCtl list;
  RECT bounds = {0, 0, 100, 100};
  ASSERT_EQ(1, list.Create(0, WS_CHILD, bounds, host.Hwnd(), kListId));
  // A 300-byte name mixing ASCII and double-byte characters ("動画" repeated).
  std::string name;
  // The loop stops at 296 bytes or just past, so with the extension the name has at least 300, far
  // over the buffer's first capacity of 63.
  while (name.size() < 296)
    name += "動画";
  name += ".avi";
  ASSERT_EQ(0, list.AddString(name.c_str()));

  TextBuffer text;
  ASSERT_EQ(63, text.Capacity());
  EXPECT_EQ(static_cast<LRESULT>(name.size()), list.GetText(0, text));
  EXPECT_EQ(name, text.Chars());
  EXPECT_GE(text.Capacity(), static_cast<int>(name.size()));
}

TEST_F(ListBoxCtlTest, ListBoxGetTextOfMissingEntryFailsAndKeepsTheBuffer) {
  ListBoxCtl list;
  RECT bounds = {0, 0, 100, 100};
  ASSERT_EQ(1, list.Create(0, WS_CHILD, bounds, host.Hwnd(), kListId));
  list.AddString("only.avi");
  TextBuffer text;
  text.Assign("before");
  // Index 0 is the only entry. The failed read must return LB_ERR and leave both text and capacity
  // as they were.
  EXPECT_EQ(LB_ERR, list.GetTextLength(5));
  EXPECT_EQ(LB_ERR, list.GetText(5, text));
  EXPECT_STREQ("before", text.Chars());
  EXPECT_EQ(63, text.Capacity());
}

TEST_F(ListBoxCtlTest, ListBoxCreateWithoutParentFails) {
  ListBoxCtl list;
  RECT bounds = {0, 0, 100, 100};
  // Windows refuses a WS_CHILD window without a parent, so the wrapper must report 0 and hold no
  // handle.
  EXPECT_EQ(0, list.Create(0, WS_CHILD, bounds, nullptr, kListId));
  EXPECT_EQ(nullptr, list.Hwnd());
}

}  // namespace
