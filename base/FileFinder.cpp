/*
 * Wraps a Win32 directory search: First opens it, Next advances it, and both fill the same
 * findData_.
 */
#include "base/FileFinder.h"

#include "base/TextBuffer.h"

FileFinder::~FileFinder() {
  Close();
}

bool FileFinder::First(const char* pattern) {
  Close();
  HANDLE search = FindFirstFileA(pattern, &findData_);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  // Stored only on success, so a null handle_ means no search is open and INVALID_HANDLE_VALUE
  // never reaches FindClose.
  handle_ = search;
  return true;
}

bool FileFinder::Next() {
  return FindNextFileA(handle_, &findData_) != 0;
}

void FileFinder::Close() {
  if (handle_) {
    FindClose(handle_);
    handle_ = nullptr;
  }
}

void FileFinder::GetName(TextBuffer& name) const {
  name.Assign(findData_.cFileName);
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
