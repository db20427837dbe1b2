#include <windows.h>

#include "gtest/gtest.h"
#include "ui/controls/MenuRef.h"
#include "ui/controls/OwnedMenu.h"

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

TEST(OwnedMenuTest, ReleaseDestroysOnceAndIsSafeTwice) {
  HMENU menu = MakeMenu();
  {
    OwnedMenu owned;
    owned.Reset(menu);
    EXPECT_EQ(menu, owned.Handle());
    owned.Release();
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(nullptr, owned.Handle());
    owned.Release();
    EXPECT_EQ(nullptr, owned.Handle());
  }  // the destructor's Release finds nothing to do

  HMENU second = MakeMenu();
  {
    OwnedMenu owned;
    owned.Reset(second);
  }
  EXPECT_FALSE(IsMenu(second));
}

TEST(OwnedMenuTest, ResetFreesTheMenuOwnedBefore) {
  HMENU first = MakeMenu();
  HMENU second = MakeMenu();
  {
    OwnedMenu owned;
    owned.Reset(first);
    owned.Reset(second);
    EXPECT_FALSE(IsMenu(first));
    EXPECT_EQ(second, owned.Handle());
    // Taking over the menu already owned must not destroy it.
    owned.Reset(second);
    EXPECT_TRUE(IsMenu(second));

    // Its items are checked through a reference, which leaves the ownership alone.
    MenuRef ref;
    ref.Attach(owned.Handle());
    ref.CheckItem(kSecondCommand, 0, 1);
    EXPECT_TRUE(Checked(second, kSecondCommand));
  }
  EXPECT_FALSE(IsMenu(second));
}

}  // namespace
