#pragma once
#include <windows.h>

#include "base/TextBuffer.h"

// Reads keys of one section of a private profile (INI) file.
class ProfileReader {
 public:
  ProfileReader() = default;
  ~ProfileReader();
  ProfileReader(const ProfileReader&) = delete;
  ProfileReader& operator=(const ProfileReader&) = delete;

  void SetFile(const char* path);
  void SetSection(const char* name);
  // The stored number, or `fallback` (as the same 32-bit pattern) when file or key is missing.
  int GetInt(const char* key, int fallback) const;
  // Into value, which does not grow: a longer text is cut to Size() - 1 bytes.
  // Returns the number of bytes copied.
  DWORD GetString(const char* key, TextBuffer& value, const char* fallback) const;

  TextBuffer filePath;
  TextBuffer section;
};
