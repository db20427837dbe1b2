/*
 * Answers existence and size questions from a directory search, without opening the file.
 */
#include "base/FileHelpers.h"

#include <windows.h>

#include "base/FileFinder.h"

namespace {
const int kHighPartShift = 32;
}  // namespace

bool FileExists(const char* path) {
  FileFinder finder;
  return finder.Exists(path);
}

uint64_t FileSizeOf(const char* path) {
  FileFinder finder;
  if (!finder.Exists(path))
    return 0;
  // High part 1 and low part 5 give 4294967301.
  return (static_cast<uint64_t>(finder.Entry().nFileSizeHigh) << kHighPartShift) |
         finder.Entry().nFileSizeLow;
}
