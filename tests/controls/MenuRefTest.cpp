#include <windows.h>

#include "gtest/gtest.h"
#include "ui/controls/MenuRef.h"

namespace {

const UINT kFirstCommand = 40004;
const UINT kSecondCommand = 40005;
const UINT kMissingCommand = 40099;

HMENU MakeMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kFirstCommand, "first");
  AppendMenuA(menu, MF_STRING, kSecondCommand, "second");
  return menu;
}

bool Checked(HMENU menu, UINT command) {
  return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST(MenuRefTest, CheckItemByCommandAndByPosition) {
  HMENU menu = MakeMenu();
  {
    MenuRef ref;
    ref.Attach(menu);
    EXPECT_EQ(menu, ref.menu);
    EXPECT_EQ(0, ref.owned);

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

TEST(MenuRefTest, NotOwnedReleaseKeepsTheMenuAndIsSafeTwice) {
  HMENU menu = MakeMenu();
  MenuRef ref;
  ref.Attach(menu);
  ref.Release();
  ref.Release();
  EXPECT_TRUE(IsMenu(menu));
  EXPECT_EQ(menu, ref.menu);
  DestroyMenu(menu);
  ref.menu = nullptr;
}

TEST(MenuRefTest, OwnedReleaseDestroysOnceAndIsSafeTwice) {
  HMENU menu = MakeMenu();
  {
    MenuRef ref;
    ref.menu = menu;
    ref.owned = 1;
    ref.Release();
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(nullptr, ref.menu);
    ref.Release();
    EXPECT_EQ(nullptr, ref.menu);
  }  // the destructor's Release finds nothing to do

  HMENU second = MakeMenu();
  {
    MenuRef ref;
    ref.menu = second;
    ref.owned = 1;
  }
  EXPECT_FALSE(IsMenu(second));
}

TEST(MenuRefTest, AttachOverAnOwnedMenuFreesIt) {
  HMENU owned = MakeMenu();
  HMENU borrowed = MakeMenu();
  MenuRef ref;
  ref.menu = owned;
  ref.owned = 1;
  ref.Attach(borrowed);
  EXPECT_FALSE(IsMenu(owned));
  EXPECT_EQ(borrowed, ref.menu);
  EXPECT_EQ(0, ref.owned);
  ref.Release();
  EXPECT_TRUE(IsMenu(borrowed));
  DestroyMenu(borrowed);
}

}  // namespace
