#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "imaging/DibImage.h"

// Shared by the plain and the vector passes, which must agree to the bit.

// Weights are 16.16 fixed point; a sum is rounded by adding one half and shifting.
constexpr int32_t kRoundingHalf = 32768;
constexpr int kFixedShift = 16;

// Row y counted from the top of the picture.
inline BYTE* RowFromTop(const DibImage& image, int y) {
  return image.Bits() + image.TopRowOffset() - static_cast<ptrdiff_t>(y) * image.Stride();
}
