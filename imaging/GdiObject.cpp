#include "imaging/GdiObject.h"

GdiObject::~GdiObject() {
  Release();
}

void GdiObject::Reset(HGDIOBJ object) {
  Release();
  handle = object;
}

void GdiObject::Swap(GdiObject& other) {
  const HGDIOBJ held = handle;
  handle = other.handle;
  other.handle = held;
}

void GdiObject::Release() {
  if (handle) {
    DeleteObject(handle);
    handle = nullptr;
  }
}
