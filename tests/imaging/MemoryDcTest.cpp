/*
 * Checks that a GDI memory context lives only as long as its owning object.
 */
#include "imaging/MemoryDc.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace {

TEST(MemoryDcTest, MakesAMemoryContextAndDeletesIt) {
  HDC dc = nullptr;
  {
    const MemoryDc memory;
    dc = memory.Dc();
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(dc)));
  }
  // GetObjectType returns 0 once the handle names no GDI object.
  EXPECT_EQ(0, GetObjectType(dc));
}

}  // namespace
