#include "ui/controls/MenuRef.h"

#include <windows.h>

#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"

namespace {

const UINT kMissingCommand = 40099;

TEST(MenuRefTest, CheckItemByCommandAndByPosition) {
  HMENU menu = MakeMenu();
  {
    MenuRef ref;
    ref.Attach(menu);
    EXPECT_EQ(menu, ref.Handle());

    // Any non-zero mark sets the check; the answer is the previous state.
    EXPECT_EQ(static_cast<DWORD>(MF_UNCHECKED), ref.CheckItem(kFirstCommand, 0, 0x20));
    EXPECT_TRUE(Checked(menu, kFirstCommand));
    EXPECT_EQ(static_cast<DWORD>(MF_CHECKED), ref.CheckItem(kFirstCommand, 0, 0));
    EXPECT_FALSE(Checked(menu, kFirstCommand));

    // Position 1 is the second command; a non-zero by-position flag of any value counts.
    ref.CheckItem(1, 7, 1);
    EXPECT_TRUE(Checked(menu, kSecondCommand));
    EXPECT_FALSE(Checked(menu, kFirstCommand));

    EXPECT_EQ(static_cast<DWORD>(-1), ref.CheckItem(kMissingCommand, 0, 1));
  }
  // The holder did not own the menu: it is still there after the holder is gone.
  EXPECT_TRUE(IsMenu(menu));
  DestroyMenu(menu);
}

TEST(MenuRefTest, AttachingAnotherMenuKeepsTheFirst) {
  HMENU first = MakeMenu();
  HMENU second = MakeMenu();
  {
    MenuRef ref;
    ref.Attach(first);
    ref.Attach(second);
    EXPECT_TRUE(IsMenu(first));
    EXPECT_EQ(second, ref.Handle());
    ref.CheckItem(kFirstCommand, 0, 1);
    EXPECT_TRUE(Checked(second, kFirstCommand));
    EXPECT_FALSE(Checked(first, kFirstCommand));
  }
  EXPECT_TRUE(IsMenu(first));
  EXPECT_TRUE(IsMenu(second));
  DestroyMenu(first);
  DestroyMenu(second);
}

}  // namespace
