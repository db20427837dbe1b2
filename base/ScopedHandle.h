#pragma once
#include <windows.h>

// Owns one kernel handle (a thread's, say) and closes it when it goes or is replaced.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Reset(nullptr); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  // Null when nothing was opened.
  HANDLE Handle() const { return handle_; }
  // Closes the handle held, if any, and holds `handle` instead.
  void Reset(HANDLE handle) {
    if (handle_)
      CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};
