/*
 * Looks a path up with a file search that is closed at once; no match gives 0 in both functions,
 * as does the size of an empty file.
 */
#include "ui/controls/FileHelpers.h"

#include <windows.h>

namespace {
const int kHighPartShift = 32;
}  // namespace

int FileExists(const char* path) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  if (search == INVALID_HANDLE_VALUE)
    return 0;
  FindClose(search);
  return 1;
}

uint64_t FileSizeOf(const char* path) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  if (search == INVALID_HANDLE_VALUE)
    return 0;
  FindClose(search);
  // Widened before the shift: a high part of 1 and a low part of 5 give 4294967301.
  return (static_cast<uint64_t>(data.nFileSizeHigh) << kHighPartShift) | data.nFileSizeLow;
}
