#include <windows.h>

#include "gtest/gtest.h"
#include "imaging/GdiObject.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

HBITMAP MakeBitmap() {
  return CreateBitmap(4, 4, 1, 32, nullptr);
}

TEST(GdiObjectTest, DeletesWhatItHoldsOnceWhateverEndsIt) {
  HBITMAP first = MakeBitmap();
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

TEST(MemoryDcTest, MakesAMemoryContextAndDeletesIt) {
  HDC dc = nullptr;
  {
    const MemoryDc memory;
    dc = memory.Dc();
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(dc)));
  }
  EXPECT_EQ(0, GetObjectType(dc));
}

TEST(SelectedObjectTest, PutsThePreviousObjectBack) {
  const MemoryDc memory;
  ASSERT_NE(nullptr, memory.Dc());
  const HGDIOBJ original = GetCurrentObject(memory.Dc(), OBJ_BITMAP);
  GdiObject outer;
  GdiObject inner;
  outer.Reset(MakeBitmap());
  inner.Reset(MakeBitmap());
  {
    const SelectedObject first(memory.Dc(), outer.Handle());
    EXPECT_EQ(outer.Handle(), GetCurrentObject(memory.Dc(), OBJ_BITMAP));
    {
      const SelectedObject second(memory.Dc(), inner.Handle());
      EXPECT_EQ(inner.Handle(), GetCurrentObject(memory.Dc(), OBJ_BITMAP));
    }
    EXPECT_EQ(outer.Handle(), GetCurrentObject(memory.Dc(), OBJ_BITMAP));
  }
  EXPECT_EQ(original, GetCurrentObject(memory.Dc(), OBJ_BITMAP));
}

}  // namespace
