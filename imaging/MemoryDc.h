#pragma once
#include <windows.h>

// A memory device context compatible with the screen, deleted when the holder goes.
// Dc() is null when the system could not make one.
class MemoryDc {
 public:
  MemoryDc();
  ~MemoryDc();
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
};
