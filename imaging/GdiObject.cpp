#include "imaging/GdiObject.h"

GdiObject::~GdiObject() {
  Release();
}

void GdiObject::Reset(HGDIOBJ object) {
  Release();
  handle = object;
}

void GdiObject::Release() {
  if (handle) {
    DeleteObject(handle);
    handle = nullptr;
  }
}
