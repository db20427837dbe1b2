#pragma once
#include <windows.h>

class TextBuffer;

// Holder of one directory search, in UTF-16 underneath: the ANSI entry holds 260 bytes, too few
// for a long name in UTF-8. Close is safe to call again; the last entry found stays
// readable.
class FileFinder {
 public:
  FileFinder() = default;
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Closes any previous search first. True if an entry was found.
  bool First(const char* pattern);
  // True while entries remain.
  bool Next();
  void Close();
  // Whether a search is open.
  bool Searching() const { return handle_ != nullptr; }
  // The last entry found.
  const WIN32_FIND_DATAW& Entry() const { return findData_; }
  // The last entry's file name, without folder.
  void GetName(TextBuffer& name) const;
  bool IsDirectory() const;
  // True if the path names an entry; the search is closed again, Entry() describes the entry.
  bool Exists(const char* path);

 private:
  HANDLE handle_ = nullptr;
  WIN32_FIND_DATAW findData_ = {};
};
