#pragma once
#include <windows.h>

#include "imaging/GdiObject.h"

// A DIB section with its geometry cached at creation. Rows are stored bottom-up;
// pixel bytes are blue, green, red (and an uninterpreted fourth byte at 32 bits).
// Without a bitmap (never created, failed, released) every cached field is 0 or null.
class DibImage {
 public:
  DibImage() = default;
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;

  // Replaces what the image held; on failure the image is left empty.
  bool Create(int width, int height, int bitCount, const RGBQUAD* palette);
  // Deletes the bitmap and clears the geometry. Safe to call again.
  void Release();

  BYTE* PixelAddress(int x, int y) const;
  void StretchCopyTo(DibImage& dest, bool halftone) const;
  void Paste(int destX, int destY, const DibImage& source, int srcX, int srcY, int cx, int cy);
  void Draw(HDC hdc, int destX, int destY, int cx, int cy, int srcX, int srcY) const;
  bool SaveBmp(const char* path) const;
  bool SaveJpeg(const char* path, int quality, int progressive) const;

  HGDIOBJ Handle() const { return bitmap_.Handle(); }
  HBITMAP Bitmap() const { return static_cast<HBITMAP>(bitmap_.Handle()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  int BytesPerPixel() const { return bytesPerPixel_; }
  BYTE* Bits() const { return bits_; }
  int TopRowOffset() const { return topRowOffset_; }

 private:
  GdiObject bitmap_;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  int bytesPerPixel_ = 0;
  BYTE* bits_ = nullptr;
  int topRowOffset_ = 0;
};
