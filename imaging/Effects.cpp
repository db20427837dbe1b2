/*
 * Recolours or filters the pixels of a DibImage in place. ApplyEffect picks one operation, and
 * each operation first asks HasColourPixels, so an image without a bitmap or below 3 bytes per
 * pixel stays unchanged. Grayscale, sepia and contrast compute each pixel from that pixel alone
 * and overwrite it directly, while the convolution needs untouched neighbours and builds its
 * result in a second block. No state is kept between calls.
 */
#include "imaging/Effects.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/DibImage.h"

namespace {

// Only blue, green and red are touched; 8- and 16-bit pixels have no such bytes.
constexpr int kMinBytesPerPixel = 3;
constexpr int kChannels = 3;
constexpr int kMaxLevel = 255;
constexpr int kLevels = 256;

// Luminance weights for blue, green and red; they sum to 256.
constexpr int kBlueWeight = 29;
constexpr int kGreenWeight = 150;
constexpr int kRedWeight = 77;
constexpr int kWeightShift = 8;

// Sepia: blue is pulled down and red pushed up from the luminance.
constexpr int kSepiaBlueShift = 20;
constexpr int kSepiaRedShift = 40;

constexpr int kKernelSize = 3;
constexpr int kContrastMiddle = 128;

// As the weights sum to 256, the shift by 8 brings the sum back to 0-255: white gives 255 * 256 >>
// 8 = 255, so callers can store the result in a byte without clamping.
int Luminance(const BYTE* pixel) {
  return (kBlueWeight * pixel[0] + kGreenWeight * pixel[1] + kRedWeight * pixel[2]) >> kWeightShift;
}

bool HasColourPixels(const DibImage& image) {
  return image.Handle() && image.BytesPerPixel() >= kMinBytesPerPixel;
}

int ClampLevel(int value) {
  if (value < 0)
    return 0;
  return value > kMaxLevel ? kMaxLevel : value;
}

// Turns a row or column just outside the picture into the nearest one inside: -1 becomes 0 and
// last + 1 becomes last.
int ClampIndex(int value, int last) {
  if (value < 0)
    return 0;
  return value > last ? last : value;
}

}  // namespace

void ApplyEffect(DibImage& image, Effect effect) {
  switch (effect) {
    case Effect::kGrayscale:
      ToGrayscale(image);
      break;
    case Effect::kSepia:
      ToSepia(image);
      break;
    case Effect::kSharpen:
      Convolve3x3(image, kSharpenKernel);
      break;
    case Effect::kBlur:
      Convolve3x3(image, kBlurKernel);
      break;
    case Effect::kContrast:
      StretchContrast(image, kContrastCut);
      break;
    default:
      break;
  }
}

void ToGrayscale(DibImage& image) {
  if (!HasColourPixels(image))
    return;
  const int width = image.Width();
  const int stride = image.Stride();
  const int bytesPerPixel = image.BytesPerPixel();
  BYTE* row = image.Bits() + image.TopRowOffset();
  // Rows are stored bottom-up, so the walk starts at the top row's offset and subtracts the stride
  // to go down the picture.
  for (int y = 0; y < image.Height(); ++y, row -= stride) {
    BYTE* pixel = row;
    for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
      const BYTE level = static_cast<BYTE>(Luminance(pixel));
      pixel[0] = level;
      pixel[1] = level;
      pixel[2] = level;
    }
  }
}

void ToSepia(DibImage& image) {
  if (!HasColourPixels(image))
    return;
  const int width = image.Width();
  const int stride = image.Stride();
  const int bytesPerPixel = image.BytesPerPixel();
  BYTE* row = image.Bits() + image.TopRowOffset();
  for (int y = 0; y < image.Height(); ++y, row -= stride) {
    BYTE* pixel = row;
    for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
      const int level = Luminance(pixel);
      // Both limits are tested before the byte is stored, so no value wraps: level 10 gives blue
      // 0, green 10, red 50, and level 230 gives blue 210, green 230, red 255.
      pixel[0] = static_cast<BYTE>(level < kSepiaBlueShift ? 0 : level - kSepiaBlueShift);
      pixel[1] = static_cast<BYTE>(level);
      pixel[2] = static_cast<BYTE>(level > kMaxLevel - kSepiaRedShift ? kMaxLevel
                                                                      : level + kSepiaRedShift);
    }
  }
}

void Convolve3x3(DibImage& image, const Kernel3x3& kernel) {
  if (!HasColourPixels(image))
    return;
  const int width = image.Width();
  const int height = image.Height();
  const int stride = image.Stride();
  const int bytesPerPixel = image.BytesPerPixel();
  const int topRowOffset = image.TopRowOffset();
  BYTE* const bits = image.Bits();
  const size_t blockSize = static_cast<size_t>(height) * static_cast<size_t>(stride);
  // Value-initialised: bytes the loop does not write (row fill, a 32-bit pixel's fourth byte)
  // end as 0 once the block is copied back.
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[blockSize]());
  // Nothing has been written yet, so running out of memory leaves the image as it was.
  if (!scratch)
    return;

  // The block mirrors the image's layout, so the top row sits at the same offset in both.
  BYTE* outRow = scratch.get() + topRowOffset;
  for (int y = 0; y < height; ++y, outRow -= stride) {
    // Rows above and below the picture repeat its edge rows.
    const BYTE* sourceRows[kKernelSize];
    for (int r = 0; r < kKernelSize; ++r)
      sourceRows[r] = bits + topRowOffset - ClampIndex(y + r - 1, height - 1) * stride;

    BYTE* out = outRow;
    for (int x = 0; x < width; ++x, out += bytesPerPixel) {
      int columnOffsets[kKernelSize];
      for (int c = 0; c < kKernelSize; ++c)
        columnOffsets[c] = ClampIndex(x + c - 1, width - 1) * bytesPerPixel;

      for (int channel = 0; channel < kChannels; ++channel) {
        int sum = 0;
        for (int r = 0; r < kKernelSize; ++r) {
          for (int c = 0; c < kKernelSize; ++c)
            sum += kernel.weights[kKernelSize * r + c] * sourceRows[r][columnOffsets[c] + channel];
        }
        // Sharpening can overshoot on both sides, hence the clamp. A centre of 200 among corners
        // of 100 gives (2000 - 400) / 6 = 266, stored as 255; a centre of 10 gives -300 / 6 = -50,
        // stored as 0.
        out[channel] = static_cast<BYTE>(ClampLevel(sum / kernel.divisor));
      }
    }
  }
  // Copied only after the last row, because the loop reads neighbours that must still hold their
  // old values.
  std::memcpy(bits, scratch.get(), blockSize);
}

void StretchContrast(DibImage& image, int cut) {
  if (!HasColourPixels(image))
    return;
  BYTE table[kLevels];
  // In double: with a cut of 16 the slope is 8/7, and the entries are its truncated multiples.
  const double scale =
      static_cast<double>(kLevels) / ((kContrastMiddle - static_cast<double>(cut)) * 2);
  // With a cut of 16, level 50 becomes 34 * 8 / 7 = 38, level 200 becomes 210 and level 239
  // becomes 254. A cut of 0 gives a scale of 1 and leaves the levels alone.
  for (int i = 0; i < kLevels; ++i) {
    if (i < cut)
      table[i] = 0;
    else if (i > kMaxLevel - cut)
      table[i] = kMaxLevel;
    else
      table[i] = static_cast<BYTE>(ClampLevel(static_cast<int>(scale * (i - cut))));
  }

  const int width = image.Width();
  const int stride = image.Stride();
  const int bytesPerPixel = image.BytesPerPixel();
  BYTE* row = image.Bits() + image.TopRowOffset();
  for (int y = 0; y < image.Height(); ++y, row -= stride) {
    BYTE* pixel = row;
    for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
      pixel[0] = table[pixel[0]];
      pixel[1] = table[pixel[1]];
      pixel[2] = table[pixel[2]];
    }
  }
}
