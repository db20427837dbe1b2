#include <windows.h>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "ui/controls/Icons.h"

namespace {

const int kMissingIcon = 9999;

int IconWidth(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info))
    return -1;
  BITMAP bitmap = {};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// The sizes the program asks for, both in the icon file. (A size the file lacks would share the
// icon loaded for its nearest image, so such sizes are not asked for.)
TEST(LoadIconImageTest, LoadsTheProgramIconAtTheAskedSize) {
  for (int size : {16, 32}) {
    SCOPED_TRACE(size);
    HICON icon = LoadIconImage(IDI_PINDAREL, size);
    ASSERT_TRUE(icon);
    EXPECT_EQ(size, IconWidth(icon));
  }
}

// Shared icons: loading again gives the very same icon, so windows that set it again and again
// leak nothing; the other size is an icon of its own.
TEST(LoadIconImageTest, IconsAreSharedPerSize) {
  HICON small = LoadIconImage(IDI_PINDAREL, 16);
  HICON large = LoadIconImage(IDI_PINDAREL, 32);
  ASSERT_TRUE(small);
  ASSERT_TRUE(large);
  EXPECT_EQ(small, LoadIconImage(IDI_PINDAREL, 16));
  EXPECT_EQ(large, LoadIconImage(IDI_PINDAREL, 32));
  EXPECT_NE(small, large);
}

TEST(LoadIconImageTest, MissingResourceGivesNull) {
  EXPECT_EQ(nullptr, LoadIconImage(kMissingIcon, 32));
}

}  // namespace
