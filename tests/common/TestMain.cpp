#include <windows.h>

#include <cstdio>

#include "gtest/gtest.h"

int main(int argc, char** argv) {
  // Every text the program handles is code page 932; results under another code page mean nothing.
  if (GetACP() != 932) {
    std::fprintf(stderr,
                 "The tests need the Japanese code page 932, but GetACP() is %u. "
                 "Run them under LANG=ja_JP.UTF-8 (scripts/test.sh does).\n",
                 GetACP());
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
