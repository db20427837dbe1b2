#pragma once
#include <windows.h>

// Owns one auto-reset event, made unsignalled.
class ScopedEvent {
 public:
  ScopedEvent() : handle_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
  ~ScopedEvent() {
    if (handle_)
      CloseHandle(handle_);
  }
  ScopedEvent(const ScopedEvent&) = delete;
  ScopedEvent& operator=(const ScopedEvent&) = delete;

  // Null when the event could not be made.
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};
