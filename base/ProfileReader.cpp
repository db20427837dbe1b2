/*
 * Hands the stored section name and file path to the Windows profile calls, so both are set before
 * a key is read. Each read calls the API afresh, and no value is kept.
 */
#include "base/ProfileReader.h"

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

int ProfileReader::GetInt(const char* key, int fallback) const {
  return static_cast<int>(GetPrivateProfileIntA(section.Chars(), key, fallback, filePath.Chars()));
}

DWORD ProfileReader::GetString(const char* key, TextBuffer& value, const char* fallback) const {
  return GetPrivateProfileStringA(section.Chars(), key, fallback, value.Chars(),
                                  static_cast<DWORD>(value.Size()), filePath.Chars());
}
