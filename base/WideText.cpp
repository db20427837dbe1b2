/*
 * Converts NUL-terminated text between UTF-8 and UTF-16 in two calls each, one to measure and one
 * to fill; null or empty text gives an empty string.
 */
#include "base/WideText.h"

#include <windows.h>

std::wstring WideFromUtf8(const char* text) {
  std::wstring wide;
  if (!text || !*text)
    return wide;
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 1)
    return wide;
  // The count includes the terminator: "ab" gives 3 units, filled as 3 and then cut to 2.
  wide.resize(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], units);
  wide.resize(static_cast<size_t>(units) - 1);
  return wide;
}

std::string Utf8FromWide(const wchar_t* text) {
  std::string utf8;
  if (!text || !*text)
    return utf8;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1)
    return utf8;
  utf8.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(bytes) - 1);
  return utf8;
}
