/*
 * Every method holds the one lock for its whole body, so a paint meets either no sheet or a
 * finished one, never a bitmap being replaced.
 */
#include "capture/SheetCanvas.h"

#include <cstring>

namespace {
constexpr int kSheetBitCount = 24;
}  // namespace

bool SheetCanvas::CreateBlack(int width, int height) {
  ExclusiveLock::Guard held(lock_);
  if (!image_.Create(width, height, kSheetBitCount, nullptr))
    return false;
  // Cleared before the lock is released, so no paint shows unset pixels; the stride counts each
  // row's padding too.
  std::memset(image_.Bits(), 0,
              static_cast<size_t>(image_.Height()) * static_cast<size_t>(image_.Stride()));
  return true;
}

void SheetCanvas::Release() {
  ExclusiveLock::Guard held(lock_);
  image_.Release();
}

SIZE SheetCanvas::Size() const {
  ExclusiveLock::Guard held(lock_);
  if (!image_.Bitmap())
    return {0, 0};
  return {image_.Width(), image_.Height()};
}

SIZE SheetCanvas::Draw(HDC dc, int srcX, int srcY) const {
  ExclusiveLock::Guard held(lock_);
  if (!image_.Bitmap())
    return {0, 0};
  // Positions left over from a larger sheet, before the ranges follow a new one, show nothing.
  const int width = image_.Width() - srcX;
  // With 600 lines and srcY 700 this is -100: nothing is drawn.
  const int height = image_.Height() - srcY;
  if (width > 0 && height > 0)
    image_.Draw(dc, 0, 0, width, height, srcX, srcY);
  // Read under the same lock as the drawing, so the size belongs to the sheet just painted.
  return {image_.Width(), image_.Height()};
}
