#pragma once
#include <cstdint>

class DibImage;

// One decoded 8-bit 4:2:0 picture: full-size luma, chroma at half width and half height
// (rounded up), each plane with its own row pitch.
struct Yuv420Planes {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  int yPitch;
  int uPitch;
  int vPitch;
  int width;
  int height;
};

// The Y'CbCr matrices of limited-range video.
enum class YuvMatrix { kBt601, kBt709 };

// The matrix a limited-range picture without colour information is taken to have: BT.709 above
// 576 lines, BT.601 up to them.
YuvMatrix DefaultYuvMatrix(int height);

// Converts `planes` into `image`, a 32-bit image of the same size, with GStreamer's own fast
// arithmetic for limited-range 4:2:0 to BGRx: 16-bit fixed point, each chroma sample serving
// its 2 x 2 pixels (counted from the bottom row, as Wine turns the picture over first), luma
// centred on 128 rather than offset by 16, and the fourth byte 255. This is what Wine's
// DirectShow delivers as RGB32, byte for byte. False, with nothing written,
// when the image is not 32-bit of the planes' size.
bool ConvertYuv420ToBgrx(const Yuv420Planes& planes, YuvMatrix matrix, DibImage& image);

// The plain version of one row, for the SIMD one to be checked against.
void ConvertYuv420RowPlain(const uint8_t* y,
                           const uint8_t* u,
                           const uint8_t* v,
                           int width,
                           YuvMatrix matrix,
                           uint8_t* bgrx);
