/*
 * Writes bytes and text to one file through a handle that Open acquires and Close or the
 * destructor releases.
 */
#include "base/FileWriter.h"

#include <cstring>

#include "base/TextSeparators.h"

namespace {
const DWORD kLineBreakBytes = sizeof(kLineBreak) - 1;
}  // namespace

FileWriter::~FileWriter() {
  Close();
}

bool FileWriter::Open(const char* path) {
  // A second Open would otherwise leak the first handle and keep that file locked.
  Close();
  // CREATE_ALWAYS empties an existing file, and share mode 0 keeps others from opening it until
  // Close.
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  handle_ = file;
  return true;
}

DWORD FileWriter::Write(const void* data, DWORD byteCount) {
  DWORD written = 0;
  // Failure reports 0 bytes, the same result as writing an empty text.
  if (!WriteFile(handle_, data, byteCount, &written, nullptr))
    return 0;
  return written;
}

DWORD FileWriter::WriteText(const char* text) {
  return Write(text, static_cast<DWORD>(std::strlen(text)));
}

DWORD FileWriter::WriteNewLine() {
  return Write(kLineBreak, kLineBreakBytes);
}

void FileWriter::Close() {
  if (handle_) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
}
