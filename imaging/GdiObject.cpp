#include "imaging/GdiObject.h"

GdiObject::~GdiObject() {
  Release();
}

void GdiObject::Release() {
  if (handle) {
    DeleteObject(handle);
    handle = nullptr;
  }
}
