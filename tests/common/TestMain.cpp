#include <windows.h>

#include <cstdio>

#include "gtest/gtest.h"

int main(int argc, char** argv) {
  // Every text the program handles is UTF-8, the code page its manifest (linked here too) asks for;
  // results under another code page mean nothing.
  if (GetACP() != CP_UTF8) {
    std::fprintf(stderr,
                 "The tests need the UTF-8 code page of the manifest, but GetACP() is %u: "
                 "Windows 10 1903 or later, or Wine 8.\n",
                 GetACP());
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
