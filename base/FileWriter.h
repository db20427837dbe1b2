#pragma once

#include <windows.h>

// Holder of one file opened for writing. Close is safe to call again.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  bool Open(const char* path);
  DWORD Write(const void* data, DWORD byteCount);
  DWORD WriteText(const char* text);
  DWORD WriteNewLine();
  void Close();

 private:
  HANDLE handle_ = nullptr;
};
