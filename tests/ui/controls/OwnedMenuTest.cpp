#include "ui/controls/OwnedMenu.h"

#include <windows.h>

#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"
#include "ui/controls/MenuRef.h"

namespace {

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
