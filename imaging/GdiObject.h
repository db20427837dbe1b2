#pragma once
#include <windows.h>

// Owns one GDI object handle. Release is safe to call again.
class GdiObject {
 public:
  GdiObject() = default;
  ~GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  // Takes `object` over, deleting the one held before.
  void Reset(HGDIOBJ object);
  void Release();
  HGDIOBJ Handle() const { return handle_; }

 private:
  HGDIOBJ handle_ = nullptr;
};
