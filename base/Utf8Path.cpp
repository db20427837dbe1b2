/*
 * Converts a path from the ANSI code page to UTF-8 through UTF-16, measuring each step's output
 * before allocating it.
 */
#include "base/Utf8Path.h"

#include <windows.h>

bool ToUtf8Path(const char* path, std::vector<char>& utf8) {
  // Length -1 counts the terminating zero, so both sizes include it and `utf8` ends with it.
  const int wideUnits = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wideUnits <= 0)
    return false;
  std::vector<wchar_t> wide(static_cast<size_t>(wideUnits));
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wideUnits))
    return false;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return false;
  utf8.assign(static_cast<size_t>(bytes), '\0');
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), bytes, nullptr, nullptr) > 0;
}
