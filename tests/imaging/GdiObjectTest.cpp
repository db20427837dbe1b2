/*
 * Checks that GdiObject deletes its bitmap on replacement, on Release and on destruction;
 * GetObjectType returns 0 once a handle is dead.
 */
#include "imaging/GdiObject.h"

#include <windows.h>

#include "GdiTestSupport.h"
#include "gtest/gtest.h"

namespace {

TEST(GdiObjectTest, DeletesWhatItHoldsOnceWhateverEndsIt) {
  HBITMAP first = MakeBitmap();
  // Made while first still exists, so the two handles must differ.
  HBITMAP second = MakeBitmap();
  {
    GdiObject object;
    object.Reset(first);
    EXPECT_EQ(first, object.Handle());
    object.Reset(second);
    EXPECT_EQ(0, GetObjectType(first)) << "a replaced object must be deleted";
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(GetObjectType(second)));
    object.Release();
    EXPECT_EQ(nullptr, object.Handle());
    EXPECT_EQ(0, GetObjectType(second));
    // Releasing an empty holder must leave it empty.
    object.Release();
    EXPECT_EQ(nullptr, object.Handle());
  }

  HBITMAP third = MakeBitmap();
  {
    GdiObject object;
    object.Reset(third);
  }
  EXPECT_EQ(0, GetObjectType(third)) << "the holder's end must delete the object";
}

}  // namespace
