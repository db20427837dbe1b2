/*
 * Swaps the process's standard output and error handles for two files and reads those files back
 * on request. The constructor saves the old handles before it replaces them. folder_ is declared
 * first, so it exists when Create needs its path and goes only after the destructor has closed the
 * files.
 */
#include "tests/common/StreamsToFiles.h"

StreamsToFiles::StreamsToFiles()
    : oldOutput_(GetStdHandle(STD_OUTPUT_HANDLE)),
      oldError_(GetStdHandle(STD_ERROR_HANDLE)),
      output_(Create("output.txt")),
      error_(Create("error.txt")) {
  SetStdHandle(STD_OUTPUT_HANDLE, output_);
  SetStdHandle(STD_ERROR_HANDLE, error_);
}

StreamsToFiles::~StreamsToFiles() {
  // Restored before the files are closed, so the standard handles never name a closed one.
  SetStdHandle(STD_OUTPUT_HANDLE, oldOutput_);
  SetStdHandle(STD_ERROR_HANDLE, oldError_);
  if (output_ != INVALID_HANDLE_VALUE)
    CloseHandle(output_);
  if (error_ != INVALID_HANDLE_VALUE)
    CloseHandle(error_);
}

std::string StreamsToFiles::Read(const char* name) const {
  // Writing must be shared, or the open fails while output_ or error_ holds the file.
  HANDLE file =
      CreateFileA(folder_.PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<cannot be read>";
  std::string bytes;
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

HANDLE StreamsToFiles::Create(const char* name) const {
  return CreateFileA(folder_.PathOf(name).c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
