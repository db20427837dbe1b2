#pragma once
#include <windows.h>

#include <string>

#include "base/TextBuffer.h"

// Reads keys of one section of a private profile (INI) file, as GetPrivateProfileString and
// GetPrivateProfileInt read them, but from the file's own bytes: the file is code page 932 (as
// every earlier version wrote it; UTF-8 when it starts with the UTF-8 byte order mark), which
// the ANSI calls, in the program's UTF-8 code page, would misread. Section and key names match
// without regard to ASCII case; the first key of the name in the first section of the name wins.
class ProfileReader {
 public:
  ProfileReader() = default;
  ~ProfileReader();
  ProfileReader(const ProfileReader&) = delete;
  ProfileReader& operator=(const ProfileReader&) = delete;

  void SetFile(const char* path);
  void SetSection(const char* name);
  // The stored number, or `fallback` (as the same 32-bit pattern) when file or key is missing
  // or the value is empty. Read as Wine reads it: optional blanks and sign, a 0x, 0o or 0b
  // prefix, then digits up to the first that does not belong, wrapping at 32 bits.
  int GetInt(const char* key, int fallback) const;
  // The value as UTF-8 into value, which does not grow: a longer text is cut to Size() - 1
  // bytes or less, after a whole character. Returns the number of bytes copied.
  DWORD GetString(const char* key, TextBuffer& value, const char* fallback) const;
  // The value's bytes as the file holds them, not decoded, cut as GetString cuts: for a key
  // written in UTF-8 whatever the file's code page.
  DWORD GetBytes(const char* key, TextBuffer& value, const char* fallback) const;

  TextBuffer filePath;
  TextBuffer section;

 private:
  enum class Encoding { kCodePage932, kUtf8 };
  // The value of `key`, quotes taken off; false when the file or key is missing.
  bool Find(const char* key, std::string& value, Encoding& encoding) const;
};
