#pragma once
#include <windows.h>

// One standard stream of the program (output or error) for lines of text: the handle the
// program was started with, or else the console of the program that started it. A windowed
// program has no console of its own; from a command prompt it gets neither handle, from a
// script with redirection it gets a file or a pipe.
class ConsoleStream {
 public:
  ConsoleStream() = default;
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  // `which` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE. True when there is somewhere to write.
  bool Open(DWORD which);
  bool IsOpen() const { return handle_ != nullptr; }
  // Writes `text` (ANSI code page) and a line end. A console gets it as Unicode, so that it
  // shows whatever the console's own code page; a file or pipe gets the bytes as they are.
  bool WriteLine(const char* text) const;

 private:
  HANDLE handle_ = nullptr;
  // Whether handle_ was opened here (the parent's console) and must be closed.
  bool owned_ = false;
};
