#pragma once
#include <windows.h>

// A visible top-level window of this thread, standing where the preview window would: the tests
// see through it that the worker's boxes leave the program's windows usable.
class ProbeWindow {
 public:
  ProbeWindow();
  ~ProbeWindow();
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  // Null when the window could not be made.
  HWND hwnd = nullptr;
};
