/*
 * Deletes the owned GDI object through Release alone, which nulls the handle against double
 * deletion.
 */
#include "imaging/GdiObject.h"

GdiObject::~GdiObject() {
  Release();
}

void GdiObject::Reset(HGDIOBJ object) {
  Release();
  handle_ = object;
}

void GdiObject::Release() {
  if (handle_) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
}
