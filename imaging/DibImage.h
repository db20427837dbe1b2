#pragma once
#include <windows.h>

#include "imaging/GdiObject.h"

// A DIB section with its geometry cached at creation. Rows are stored bottom-up;
// pixel bytes are blue, green, red (and an uninterpreted fourth byte at 32 bits).
class DibImage : public GdiObject {
 public:
  DibImage() = default;

  int Create(int width, int height, int bitCount, const RGBQUAD* palette);
  BYTE* PixelAddress(int x, int y) const;
  void StretchCopyTo(DibImage& dest, bool halftone) const;
  void Paste(int destX, int destY, const DibImage& source, int srcX, int srcY, int cx, int cy);
  void Draw(HDC hdc, int destX, int destY, int cx, int cy, int srcX, int srcY) const;
  int SaveBmp(const char* path) const;

  // Lanczos-3 scaling into a new 24-bit image.
  void ResampleTo(DibImage& dest, int targetWidth, int targetHeight) const;

  // Effects, in place; images below 3 bytes per pixel are left alone.
  void ToGrayscale();
  void ToSepia();
  void Convolve3x3(const int* kernel, int divisor);
  void StretchContrast(int cut);

  int SaveJpeg(const char* path, int quality, int progressive) const;

  HBITMAP Bitmap() const { return static_cast<HBITMAP>(handle); }
  int Width() const { return width; }
  int Height() const { return height; }
  int Stride() const { return stride; }
  int BytesPerPixel() const { return bytesPerPixel; }
  BYTE* Bits() const { return bits; }
  int TopRowOffset() const { return topRowOffset; }

 private:
  int width = 0;
  int height = 0;
  int stride = 0;
  int bytesPerPixel = 0;
  BYTE* bits = nullptr;
  int topRowOffset = 0;
};

double LanczosKernel(double x);

extern const int SharpenKernel[9];
extern const int BlurKernel[9];
