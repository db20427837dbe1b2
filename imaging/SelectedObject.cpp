#include "imaging/SelectedObject.h"

SelectedObject::SelectedObject(HDC target, HGDIOBJ object)
    : dc(target), previous(target && object ? SelectObject(target, object) : nullptr) {
  // Only regions answer HGDI_ERROR, and they leave nothing to put back.
  if (previous == HGDI_ERROR)
    previous = nullptr;
}

SelectedObject::~SelectedObject() {
  if (previous)
    SelectObject(dc, previous);
}
