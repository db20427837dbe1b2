#pragma once
#include <windows.h>

// Owns one kernel handle (a thread's, here) and closes it when it goes.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_)
      CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  // Null when nothing was opened.
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};
