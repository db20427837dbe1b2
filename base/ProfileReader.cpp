/*
 * Looks a key up by reading the whole file afresh and walking its bytes line by line, so a change
 * on disk shows at the next call. Find searches in the file's own encoding and reports which that
 * is; SameName decodes names to UTF-8 before comparing, but the value comes back undecoded. GetInt
 * and GetString then decode it, while GetBytes hands it on as stored. SetFile and SetSection must
 * come before a lookup, which uses both.
 */
#include "base/ProfileReader.h"

#include <cstdint>
#include <cstring>

#include "base/CodePage932.h"
#include "base/ScopedHandle.h"
#include "base/WideText.h"

namespace {

// Far more than a settings file holds; a larger file is not read.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr int kUtf8MarkLength = 3;
// Wine's GetPrivateProfileInt reads the value through a buffer of 30 units.
constexpr size_t kIntUnits = 29;

bool ReadWholeFile(const char* path, std::string& bytes) {
  if (!path || !*path)
    return false;
  const HANDLE opened = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE)
    return false;
  ScopedHandle file(opened);
  LARGE_INTEGER size = {};
  // The limit also keeps the size within the DWORD that ReadFile takes.
  if (!GetFileSizeEx(file.Handle(), &size) || size.QuadPart > kLargestFile)
    return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file.Handle(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
    return false;
  bytes.resize(read);
  return true;
}

// The blanks Wine trims: white space and the old end-of-file mark. None of them is ever the
// second byte of a code page 932 character, nor inside a UTF-8 one.
bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A section or key name of the file against one of the program's (UTF-8).
bool SameName(const char* begin, const char* end, const char* name, bool utf8) {
  // Decoded before the lengths are compared, because the same name can take another number of
  // bytes in code page 932.
  const std::string decoded =
      utf8 ? std::string(begin, end) : Utf8FromCodePage932(begin, static_cast<int>(end - begin));
  if (std::strlen(name) != decoded.size())
    return false;
  for (size_t i = 0; i < decoded.size(); ++i) {
    // Only A to Z are folded; the bytes of longer UTF-8 characters must be equal.
    if (LowerAscii(decoded[i]) != LowerAscii(name[i]))
      return false;
  }
  return true;
}

// The last "]" of a section line; in code page 932 a "]" can be the second byte of a character.
const char* LastBracket(const char* begin, const char* end, bool utf8) {
  const char* found = nullptr;
  // Scanned forwards, since a second byte can be told only from the lead byte before it; both are
  // stepped over together. In "[a]b]" the last bracket counts, so the name is "a]b".
  for (const char* p = begin; p < end; ++p) {
    if (*p == ']')
      found = p;
    else if (!utf8 && IsDBCSLeadByteEx(932, static_cast<BYTE>(*p)) && p + 1 < end)
      ++p;
  }
  return found;
}

// A value wholly in matching double or single quotes loses them.
void StripQuotes(std::string& value) {
  // At least two characters, so a lone quote stays; a pair with nothing between leaves an empty
  // value, for which GetInt gives its fallback.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
}

// RtlUnicodeStringToInteger with base 0, which Wine's GetPrivateProfileInt reads with.
int ParseNumber(const std::wstring& text) {
  // " -0x1F" skips the blank, notes the sign, takes base 16 and gives 1 * 16 + 15 = 31, so -31.
  // Text without a digit gives 0, not GetInt's fallback.
  size_t at = 0;
  while (at < text.size() && text[at] <= L' ')
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
    negative = text[at] == L'-';
    ++at;
  }
  unsigned base = 10;
  // Only the lower-case letters choose a base: "010" stays decimal and is 10, while "0X10" stops
  // at the X and is 0.
  if (at + 1 < text.size() && text[at] == L'0') {
    const wchar_t prefix = text[at + 1];
    if (prefix == L'b' || prefix == L'o' || prefix == L'x') {
      base = prefix == L'b' ? 2 : prefix == L'o' ? 8 : 16;
      at += 2;
    }
  }
  uint32_t total = 0;
  for (; at < text.size(); ++at) {
    const wchar_t c = text[at];
    unsigned digit = base;
    if (c >= L'0' && c <= L'9')
      digit = static_cast<unsigned>(c - L'0');
    else if (c >= L'A' && c <= L'Z')
      digit = static_cast<unsigned>(c - L'A') + 10;
    else if (c >= L'a' && c <= L'z')
      digit = static_cast<unsigned>(c - L'a') + 10;
    if (digit >= base)
      break;
    // Unsigned, so it wraps: "4294967297" gives 1.
    total = total * base + digit;
  }
  return static_cast<int>(negative ? 0u - total : total);
}

}  // namespace

ProfileReader::~ProfileReader() {
  section.Release();
  filePath.Release();
}

void ProfileReader::SetFile(const char* path) {
  filePath.Assign(path);
}

void ProfileReader::SetSection(const char* name) {
  section.Assign(name);
}

bool ProfileReader::Find(const char* key, std::string& value, Encoding& encoding) const {
  std::string bytes;
  if (!key || !ReadWholeFile(filePath.Chars(), bytes))
    return false;
  const char* p = bytes.data();
  const char* const fileEnd = p + bytes.size();
  encoding = Encoding::kCodePage932;
  if (bytes.compare(0, kUtf8MarkLength, kUtf8Mark) == 0) {
    encoding = Encoding::kUtf8;
    // Stepped over so that the mark does not hide a "[" at the start of the first line.
    p += kUtf8MarkLength;
  }
  const bool utf8 = encoding == Encoding::kUtf8;
  const char* name = section.Chars();
  // Only the first section of the name is searched, as Windows searches it.
  bool inSection = false;
  bool sectionSeen = false;
  while (p < fileEnd) {
    const char* lineEnd =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(fileEnd - p)));
    if (!lineEnd)
      lineEnd = fileEnd;
    const char* begin = p;
    const char* end = lineEnd;
    p = lineEnd < fileEnd ? lineEnd + 1 : fileEnd;
    while (begin < end && IsBlank(*begin))
      ++begin;
    // This also takes off the carriage return of a CR LF line end.
    while (end > begin && IsBlank(end[-1]))
      --end;
    if (begin < end && *begin == '[') {
      const char* bracket = LastBracket(begin + 1, end, utf8);
      // A "[" line without a "]" is passed over and does not end the section.
      if (!bracket)
        continue;
      // The next section header ends the search, even when it repeats the same name.
      if (inSection)
        return false;
      inSection = !sectionSeen && SameName(begin + 1, bracket, name, utf8);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection)
      continue;
    // "=" (0x3D) is never the second byte of a code page 932 character.
    const char* equals =
        static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
    if (!equals)
      continue;
    // "Width = 640" gives the key "Width" and the value "640".
    const char* keyEnd = equals;
    while (keyEnd > begin && IsBlank(keyEnd[-1]))
      --keyEnd;
    if (!SameName(begin, keyEnd, key, utf8))
      continue;
    const char* valueBegin = equals + 1;
    while (valueBegin < end && IsBlank(*valueBegin))
      ++valueBegin;
    value.assign(valueBegin, end);
    // Done after the trimming, so blanks inside the quotes are kept.
    StripQuotes(value);
    return true;
  }
  return false;
}

int ProfileReader::GetInt(const char* key, int fallback) const {
  std::string value;
  Encoding encoding = Encoding::kCodePage932;
  // A key with nothing after its "=" counts as missing here, whereas GetString returns the empty
  // text.
  if (!Find(key, value, encoding) || value.empty())
    return fallback;
  const std::string utf8 = encoding == Encoding::kUtf8
                               ? value
                               : Utf8FromCodePage932(value.data(), static_cast<int>(value.size()));
  std::wstring wide = WideFromUtf8(utf8.c_str());
  if (wide.size() > kIntUnits)
    wide.resize(kIntUnits);
  return ParseNumber(wide);
}

DWORD ProfileReader::GetString(const char* key, TextBuffer& value, const char* fallback) const {
  std::string found;
  Encoding encoding = Encoding::kCodePage932;
  // The fallback is taken as it is; only a value found in a code page 932 file is converted.
  if (!Find(key, found, encoding))
    found = fallback ? fallback : "";
  else if (encoding == Encoding::kCodePage932)
    found = Utf8FromCodePage932(found.data(), static_cast<int>(found.size()));
  return static_cast<DWORD>(
      value.AssignWithinCapacity(found.data(), static_cast<int>(found.size())));
}

DWORD ProfileReader::GetBytes(const char* key, TextBuffer& value, const char* fallback) const {
  std::string found;
  Encoding encoding = Encoding::kCodePage932;
  if (!Find(key, found, encoding))
    found = fallback ? fallback : "";
  return static_cast<DWORD>(
      value.AssignWithinCapacity(found.data(), static_cast<int>(found.size())));
}
