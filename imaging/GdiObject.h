#pragma once
#include <windows.h>

// Owns one GDI object handle.
class GdiObject {
 public:
  GdiObject() = default;
  ~GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  void Release();
  HGDIOBJ Handle() const { return handle; }

 protected:
  HGDIOBJ handle = nullptr;
};
