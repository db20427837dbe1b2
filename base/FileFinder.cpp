#include "base/FileFinder.h"

#include "base/TextBuffer.h"

FileFinder::~FileFinder() {
  Close();
}

int FileFinder::First(const char* pattern) {
  Close();
  HANDLE search = FindFirstFileA(pattern, &findData);
  if (search == INVALID_HANDLE_VALUE)
    return 0;
  handle = search;
  return 1;
}

int FileFinder::Next() {
  return FindNextFileA(handle, &findData);
}

void FileFinder::Close() {
  if (handle) {
    FindClose(handle);
    handle = nullptr;
  }
}

void FileFinder::GetName(TextBuffer& name) const {
  name.Assign(findData.cFileName);
}

int FileFinder::IsDirectory() const {
  return (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int FileFinder::Exists(const char* path) {
  if (!First(path))
    return 0;
  Close();
  return 1;
}
