#pragma once
#include <windows.h>

#include "base/ExclusiveLock.h"
#include "imaging/DibImage.h"

// The sheet of the current movie, shared by the worker that fills it and the preview window
// that paints it. Making and freeing the bitmap are kept apart from a paint by a lock; pixel
// writes while the sheet fills need none. Never hold the lock across a call that sends a
// window message: the user-interface thread may be waiting for it in a paint.
class SheetCanvas {
 public:
  SheetCanvas() = default;
  SheetCanvas(const SheetCanvas&) = delete;
  SheetCanvas& operator=(const SheetCanvas&) = delete;

  // A new black 24-bit sheet in place of the old one. True if made.
  bool CreateBlack(int width, int height);
  // Frees the sheet; safe twice.
  void Release();
  // The sheet's size, (0, 0) while there is none.
  SIZE Size() const;
  // Draws the rest of the sheet from (srcX, srcY) on at the device context's origin and returns
  // the sheet's size, (0, 0) when there is none.
  SIZE Draw(HDC dc, int srcX, int srcY) const;

  // The image itself, for the worker between CreateBlack and the end of its movie.
  DibImage& Image() { return image_; }
  const DibImage& Image() const { return image_; }

 private:
  DibImage image_;
  mutable ExclusiveLock lock_;
};
