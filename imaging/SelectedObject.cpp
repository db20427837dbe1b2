#include "imaging/SelectedObject.h"

SelectedObject::SelectedObject(HDC target, HGDIOBJ object)
    : dc_(target), previous_(target && object ? SelectObject(target, object) : nullptr) {
  // Only regions answer HGDI_ERROR, and they leave nothing to put back.
  if (previous_ == HGDI_ERROR)
    previous_ = nullptr;
}

SelectedObject::~SelectedObject() {
  if (previous_)
    SelectObject(dc_, previous_);
}
