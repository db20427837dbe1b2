/*
 * Checks that nested SelectedObject scopes on one memory DC unwind in reverse order, each putting
 * back the bitmap that was selected when it began.
 */
#include "imaging/SelectedObject.h"

#include <windows.h>

#include "GdiTestSupport.h"
#include "gtest/gtest.h"
#include "imaging/GdiObject.h"
#include "imaging/MemoryDc.h"

namespace {

TEST(SelectedObjectTest, PutsThePreviousObjectBack) {
  const MemoryDc memory;
  ASSERT_NE(nullptr, memory.Dc());
  // A memory DC has a default bitmap from the start, so this handle is the baseline for the last
  // check.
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
