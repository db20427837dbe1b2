/*
 * Checks that LoadIconImage gives an icon of the asked width for a resource that exists, and null
 * for one that does not.
 */
#include <windows.h>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "ui/controls/Icons.h"

namespace {

const int kMissingIcon = 9999;

int IconWidth(HICON icon) {
  ICONINFO info = {};
  // No asked size equals -1, so a failure here fails the comparison.
  if (!GetIconInfo(icon, &info))
    return -1;
  BITMAP bitmap = {};
  // A monochrome icon has no colour bitmap. Both bitmaps are copies that the caller must delete.
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST(LoadIconImageTest, LoadsTheProgramIconAtTheAskedSize) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    HICON icon = LoadIconImage(IDI_PINDAREL, size);
    ASSERT_TRUE(icon);
    EXPECT_EQ(size, IconWidth(icon));
    DestroyIcon(icon);
  }
}

TEST(LoadIconImageTest, MissingResourceGivesNull) {
  EXPECT_EQ(nullptr, LoadIconImage(kMissingIcon, 32));
}

}  // namespace
