#pragma once
#include <windows.h>

class TextBuffer;

// Holder of one directory search. Close is safe to call again; findData keeps the last entry.
class FileFinder {
 public:
  FileFinder() = default;
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Closes any previous search first. 1 if an entry was found, else 0.
  int First(const char* pattern);
  // Non-zero while entries remain.
  int Next();
  void Close();
  // The last entry's file name, without folder.
  void GetName(TextBuffer& name) const;
  int IsDirectory() const;
  // 1 if the path names an entry; the search is closed again, findData describes the entry.
  int Exists(const char* path);

  HANDLE handle = nullptr;
  WIN32_FIND_DATAA findData = {};
};
