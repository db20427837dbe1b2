#include "base/CodePage932.h"

#include <windows.h>

#include "base/WideText.h"

namespace {

constexpr UINT kCodePage932 = 932;

std::wstring WideFrom932(const char* bytes, int length) {
  std::wstring wide;
  if (length <= 0)
    return wide;
  const int units = MultiByteToWideChar(kCodePage932, 0, bytes, length, nullptr, 0);
  if (units <= 0)
    return wide;
  wide.resize(static_cast<size_t>(units));
  MultiByteToWideChar(kCodePage932, 0, bytes, length, &wide[0], units);
  return wide;
}

}  // namespace

std::string Utf8FromCodePage932(const char* bytes, int length) {
  return Utf8FromWide(WideFrom932(bytes, length).c_str());
}

bool CodePage932FromUtf8(const char* text, std::string& bytes) {
  bytes.clear();
  if (!text || !*text)
    return true;
  const std::wstring wide = WideFromUtf8(text);
  // Bytes that are no UTF-8 at all give nothing to convert.
  if (wide.empty())
    return false;
  const int units = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units,
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return false;
  bytes.resize(static_cast<size_t>(length));
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), units, &bytes[0], length,
                      nullptr, &usedDefault);
  // A character that converts but does not come back would change unseen; count it as lost.
  return !usedDefault && WideFrom932(bytes.data(), length) == wide;
}
