#pragma once

class DibImage;

// The effects a cell can be given, numbered as the main dialog's effect list.
enum class Effect : int {
  kNone = 0,
  kGrayscale = 1,
  kSepia = 2,
  kSharpen = 3,
  kBlur = 4,
  kContrast = 5
};
constexpr int kEffectCount = 6;

// Applies one effect in place; kNone and values outside the list leave the image alone.
void ApplyEffect(DibImage& image, Effect effect);

// The single effects. Each works in place on blue, green and red; images below 3 bytes per
// pixel and images without a bitmap are left alone.
void ToGrayscale(DibImage& image);
void ToSepia(DibImage& image);

// Weights row by row from the top left, and the divisor the weighted sum is cut down by
// (a division truncating toward zero).
struct Kernel3x3 {
  int weights[9];
  int divisor;
};
constexpr Kernel3x3 kSharpenKernel = {{-1, 0, -1, 0, 10, 0, -1, 0, -1}, 6};
constexpr Kernel3x3 kBlurKernel = {{0, 1, 0, 1, 1, 1, 0, 1, 0}, 5};

// Edge pixels repeat past the picture's edges. The result replaces the whole pixel block, so
// row fill and the fourth byte of 32-bit pixels end as 0.
void Convolve3x3(DibImage& image, const Kernel3x3& kernel);

// Levels below `cut` go to 0, levels above 255 - cut to 255, those between spread linearly.
constexpr int kContrastCut = 16;
void StretchContrast(DibImage& image, int cut);
