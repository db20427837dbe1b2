/*
 * Runs a directory search by turning UTF-8 patterns into UTF-16 and names back, with one handle
 * and one entry record shared by the calls.
 */
#include "base/FileFinder.h"

#include "base/TextBuffer.h"
#include "base/WideText.h"

FileFinder::~FileFinder() {
  Close();
}

bool FileFinder::First(const char* pattern) {
  Close();
  HANDLE search = FindFirstFileW(WideFromUtf8(pattern).c_str(), &findData_);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  // Stored only on success, so handle_ is either null or a search to close, never
  // INVALID_HANDLE_VALUE.
  handle_ = search;
  return true;
}

bool FileFinder::Next() {
  return FindNextFileW(handle_, &findData_) != 0;
}

void FileFinder::Close() {
  if (handle_) {
    FindClose(handle_);
    handle_ = nullptr;
  }
}

void FileFinder::GetName(TextBuffer& name) const {
  name.Assign(Utf8FromWide(findData_.cFileName).c_str());
}

bool FileFinder::IsDirectory() const {
  return (findData_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileFinder::Exists(const char* path) {
  if (!First(path))
    return false;
  Close();
  return true;
}
