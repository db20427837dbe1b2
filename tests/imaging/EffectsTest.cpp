#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/Effects.h"
#include "tests/common/Bgr.h"

namespace {

constexpr BYTE kFillMarker = 0xEE;
constexpr BYTE kFourthByte = 0xAB;

void SetPixel(DibImage& image, int x, int y, Bgr colour) {
  BYTE* pixel = image.PixelAddress(x, y);
  ASSERT_NE(nullptr, pixel);
  pixel[0] = static_cast<BYTE>(colour.blue);
  pixel[1] = static_cast<BYTE>(colour.green);
  pixel[2] = static_cast<BYTE>(colour.red);
}

void ExpectPixel(const DibImage& image, int x, int y, Bgr expected) {
  const BYTE* pixel = image.PixelAddress(x, y);
  ASSERT_NE(nullptr, pixel);
  EXPECT_EQ(expected.blue, pixel[0]) << "blue at (" << x << ", " << y << ")";
  EXPECT_EQ(expected.green, pixel[1]) << "green at (" << x << ", " << y << ")";
  EXPECT_EQ(expected.red, pixel[2]) << "red at (" << x << ", " << y << ")";
}

// Every pixel one colour; for 32-bit images the fourth byte is set to a marker.
void Fill(DibImage& image, Bgr colour) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      SetPixel(image, x, y, colour);
      if (image.BytesPerPixel() == 4)
        image.PixelAddress(x, y)[3] = kFourthByte;
    }
  }
}

void SharpenAll(DibImage& image) {
  Convolve3x3(image, kSharpenKernel);
}
void BlurAll(DibImage& image) {
  Convolve3x3(image, kBlurKernel);
}
void StretchAll(DibImage& image) {
  StretchContrast(image, kContrastCut);
}

struct NamedEffect {
  const char* name;
  void (*apply)(DibImage&);
};

const NamedEffect kAllEffects[] = {
    {"grayscale", ToGrayscale}, {"sepia", ToSepia},       {"sharpen", SharpenAll},
    {"blur", BlurAll},          {"contrast", StretchAll},
};

struct PointCase {
  const char* label;
  Bgr input;
  Bgr expected;
};

// Applies a point operation to one pixel per case, in 24- and 32-bit images, and checks the
// colours; the fourth byte of 32-bit pixels is not the operation's to touch.
void CheckPointCases(void (*apply)(DibImage&), const std::vector<PointCase>& cases) {
  for (int bitCount : {24, 32}) {
    SCOPED_TRACE("bit count " + std::to_string(bitCount));
    DibImage image;
    ASSERT_EQ(1, image.Create(static_cast<int>(cases.size()), 2, bitCount, nullptr));
    Fill(image, {0, 0, 0});
    for (size_t i = 0; i < cases.size(); ++i) {
      SetPixel(image, static_cast<int>(i), 0, cases[i].input);
      SetPixel(image, static_cast<int>(i), 1, cases[i].input);
    }
    apply(image);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      for (int y = 0; y < 2; ++y) {
        ExpectPixel(image, static_cast<int>(i), y, cases[i].expected);
        if (bitCount == 32) {
          EXPECT_EQ(kFourthByte, image.PixelAddress(static_cast<int>(i), y)[3]);
        }
      }
    }
  }
}

TEST(EffectsTest, GrayscaleStoresWeightedLuminanceInAllThreeBytes) {
  CheckPointCases(ToGrayscale, {
                                   {"pure blue", {255, 0, 0}, {28, 28, 28}},
                                   {"pure green", {0, 255, 0}, {149, 149, 149}},
                                   {"pure red", {0, 0, 255}, {76, 76, 76}},
                                   {"white", {255, 255, 255}, {255, 255, 255}},
                                   {"black", {0, 0, 0}, {0, 0, 0}},
                                   // (29 * 10 + 150 * 20 + 77 * 30) >> 8 = 5600 >> 8 = 21
                                   {"mixed", {10, 20, 30}, {21, 21, 21}},
                               });
}

TEST(EffectsTest, SepiaShiftsBlueDownAndRedUpWithClamps) {
  CheckPointCases(ToSepia, {
                               {"black", {0, 0, 0}, {0, 0, 40}},
                               {"white", {255, 255, 255}, {235, 255, 255}},
                               {"y = 19", {19, 19, 19}, {0, 19, 59}},
                               {"y = 20", {20, 20, 20}, {0, 20, 60}},
                               {"y = 21", {21, 21, 21}, {1, 21, 61}},
                               {"y = 215", {215, 215, 215}, {195, 215, 255}},
                               {"y = 216", {216, 216, 216}, {196, 216, 255}},
                               {"pure red, y = 76", {0, 0, 255}, {56, 76, 116}},
                           });
}

TEST(EffectsTest, ContrastStretchMapsLevelsThroughTruncatedTable) {
  const struct {
    int level;
    int expected;
  } kLevels[] = {{0, 0},     {16, 0},    {17, 1},    {23, 8},   {128, 128},
                 {200, 210}, {239, 254}, {240, 255}, {255, 255}};
  // Each channel of a pixel gets a different level, so a channel mixed up with another shows.
  std::vector<PointCase> cases;
  std::vector<std::string> labels;
  const int count = static_cast<int>(sizeof(kLevels) / sizeof(kLevels[0]));
  for (int i = 0; i < count; ++i)
    labels.push_back("levels " + std::to_string(kLevels[i].level) + ", " +
                     std::to_string(kLevels[(i + 1) % count].level) + ", " +
                     std::to_string(kLevels[(i + 2) % count].level));
  for (int i = 0; i < count; ++i) {
    const auto& b = kLevels[i];
    const auto& g = kLevels[(i + 1) % count];
    const auto& r = kLevels[(i + 2) % count];
    cases.push_back(
        {labels[i].c_str(), {b.level, g.level, r.level}, {b.expected, g.expected, r.expected}});
  }
  CheckPointCases(StretchAll, cases);
}

TEST(EffectsTest, ConvolutionLeavesUniformAreaUnchanged) {
  for (const NamedEffect& effect : {kAllEffects[2], kAllEffects[3]}) {
    SCOPED_TRACE(effect.name);
    DibImage image;
    ASSERT_EQ(1, image.Create(5, 4, 24, nullptr));
    Fill(image, {10, 128, 250});
    effect.apply(image);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x)
        ExpectPixel(image, x, y, {10, 128, 250});
    }
  }
}

// A single bright pixel at the centre of a black 5 x 5 image spreads by the kernel alone; the
// channels differ to show each is convolved on its own and the division truncates.
TEST(EffectsTest, ConvolutionOfSinglePixelFollowsKernel) {
  const Bgr kSpot = {255, 9, 100};
  const struct {
    const char* name;
    void (*apply)(DibImage&);
    Bgr centre;
    Bgr side;
    Bgr diagonal;
  } kCases[] = {
      // 2550 / 6 = 425 clamped; 90 / 6 = 15; 1000 / 6 = 166 (truncated); diagonals -x / 6 -> 0.
      {"sharpen", SharpenAll, {255, 15, 166}, {0, 0, 0}, {0, 0, 0}},
      // 255 / 5 = 51; 9 / 5 = 1 (not rounded to 2); 100 / 5 = 20.
      {"blur", BlurAll, {51, 1, 20}, {51, 1, 20}, {0, 0, 0}},
  };
  for (const auto& effect : kCases) {
    SCOPED_TRACE(effect.name);
    DibImage image;
    ASSERT_EQ(1, image.Create(5, 5, 24, nullptr));
    Fill(image, {0, 0, 0});
    SetPixel(image, 2, 2, kSpot);
    effect.apply(image);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int dx = x > 2 ? x - 2 : 2 - x;
        const int dy = y > 2 ? y - 2 : 2 - y;
        Bgr expected = {0, 0, 0};
        if (dx == 0 && dy == 0)
          expected = effect.centre;
        else if (dx + dy == 1)
          expected = effect.side;
        else if (dx == 1 && dy == 1)
          expected = effect.diagonal;
        ExpectPixel(image, x, y, expected);
      }
    }
  }
}

// The kernel's first row weighs the row above and its first column the column to the left:
// a kernel with only its top-left weight moves every pixel one step right and down.
TEST(EffectsTest, ConvolutionKernelRowsRunTopToBottomAndColumnsLeftToRight) {
  const Kernel3x3 topLeftOnly = {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 1};
  DibImage image;
  ASSERT_EQ(1, image.Create(4, 4, 24, nullptr));
  Fill(image, {0, 0, 0});
  SetPixel(image, 1, 1, {10, 20, 30});
  Convolve3x3(image, topLeftOnly);
  ExpectPixel(image, 2, 2, {10, 20, 30});
  ExpectPixel(image, 1, 1, {0, 0, 0});
  ExpectPixel(image, 0, 0, {0, 0, 0});
}

TEST(EffectsTest, SharpenTruncatesSmallSumsTowardZero) {
  DibImage image;
  ASSERT_EQ(1, image.Create(3, 3, 24, nullptr));
  Fill(image, {0, 0, 0});
  SetPixel(image, 1, 1, {1, 4, 0});
  SharpenAll(image);
  // 10 / 6 = 1 and 40 / 6 = 6, where rounding would give 2 and 7; the diagonals' -1 / 6 and
  // -4 / 6 are 0.
  ExpectPixel(image, 1, 1, {1, 6, 0});
  ExpectPixel(image, 0, 0, {0, 0, 0});
  ExpectPixel(image, 2, 2, {0, 0, 0});
}

TEST(EffectsTest, ConvolutionRepeatsEdgePixels) {
  // One row: the rows above and below are that row itself. Blur in the middle sums up, centre
  // and down (3 x 255); at the ends the missing column repeats the end pixel (0).
  DibImage row;
  ASSERT_EQ(1, row.Create(3, 1, 24, nullptr));
  SetPixel(row, 0, 0, {0, 0, 0});
  SetPixel(row, 1, 0, {255, 255, 255});
  SetPixel(row, 2, 0, {0, 0, 0});
  BlurAll(row);
  ExpectPixel(row, 0, 0, {51, 51, 51});
  ExpectPixel(row, 1, 0, {153, 153, 153});
  ExpectPixel(row, 2, 0, {51, 51, 51});

  for (const NamedEffect& effect : {kAllEffects[2], kAllEffects[3]}) {
    SCOPED_TRACE(std::string("one pixel, ") + effect.name);
    DibImage single;
    ASSERT_EQ(1, single.Create(1, 1, 24, nullptr));
    SetPixel(single, 0, 0, {7, 130, 251});
    effect.apply(single);
    ExpectPixel(single, 0, 0, {7, 130, 251});
  }
}

// The result block is copied back whole: bytes the convolution does not compute end as zero.
TEST(EffectsTest, ConvolutionZeroesRowFillAndFourthByte) {
  const struct {
    int width;
    int bitCount;
  } kShapes[] = {{5, 24}, {3, 24}, {5, 32}};
  for (const auto& shape : kShapes) {
    for (const NamedEffect& effect : {kAllEffects[2], kAllEffects[3]}) {
      SCOPED_TRACE(std::string(effect.name) + ", width " + std::to_string(shape.width) + ", " +
                   std::to_string(shape.bitCount) + " bits");
      DibImage image;
      ASSERT_EQ(1, image.Create(shape.width, 3, shape.bitCount, nullptr));
      std::memset(image.Bits(), kFillMarker, static_cast<size_t>(image.Stride()) * 3);
      Fill(image, {40, 80, 120});
      const int rowBytes = shape.width * image.BytesPerPixel();
      if (shape.bitCount == 24) {
        ASSERT_LT(rowBytes, image.Stride());
      }
      effect.apply(image);
      for (int y = 0; y < 3; ++y) {
        const BYTE* row = image.PixelAddress(0, y);
        for (int x = 0; x < shape.width; ++x) {
          ExpectPixel(image, x, y, {40, 80, 120});
          if (shape.bitCount == 32) {
            EXPECT_EQ(0, row[x * 4 + 3]) << "fourth byte at (" << x << ", " << y << ")";
          }
        }
        for (int i = rowBytes; i < image.Stride(); ++i)
          EXPECT_EQ(0, row[i]) << "fill byte " << i << " of row " << y;
      }
    }
  }
}

TEST(EffectsTest, PointOperationsLeaveRowFillAlone) {
  for (const NamedEffect& effect : {kAllEffects[0], kAllEffects[1], kAllEffects[4]}) {
    SCOPED_TRACE(effect.name);
    DibImage image;
    ASSERT_EQ(1, image.Create(5, 2, 24, nullptr));
    std::memset(image.Bits(), kFillMarker, static_cast<size_t>(image.Stride()) * 2);
    effect.apply(image);
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(kFillMarker, image.PixelAddress(0, y)[15]) << "fill byte of row " << y;
  }
}

TEST(EffectsTest, ImagesBelowThreeBytesPerPixelAreUntouched) {
  for (int bitCount : {8, 16}) {
    for (const NamedEffect& effect : kAllEffects) {
      SCOPED_TRACE(std::string(effect.name) + ", " + std::to_string(bitCount) + " bits");
      DibImage image;
      ASSERT_EQ(1, image.Create(7, 5, bitCount, nullptr));
      const size_t size = static_cast<size_t>(image.Stride()) * image.Height();
      for (size_t i = 0; i < size; ++i)
        image.Bits()[i] = static_cast<BYTE>(i * 37 + 11);
      const std::vector<BYTE> before(image.Bits(), image.Bits() + size);
      effect.apply(image);
      EXPECT_EQ(0, std::memcmp(before.data(), image.Bits(), size));
    }
  }
}

// A released image has no pixel memory; touching it would fault.
TEST(EffectsTest, ReleasedImageIsLeftAlone) {
  for (const NamedEffect& effect : kAllEffects) {
    SCOPED_TRACE(effect.name);
    DibImage image;
    ASSERT_EQ(1, image.Create(64, 64, 24, nullptr));
    image.Release();
    effect.apply(image);
    EXPECT_EQ(nullptr, image.Handle());
  }
  for (int number = 0; number < kEffectCount; ++number) {
    DibImage image;
    ASSERT_EQ(1, image.Create(64, 64, 24, nullptr));
    image.Release();
    ApplyEffect(image, static_cast<Effect>(number));
    EXPECT_EQ(nullptr, image.Handle()) << "effect " << number;
  }
}

// Bytes that no two effects turn into the same picture.
void FillVaried(DibImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x)
      SetPixel(image, x, y,
               {(x * 53 + y * 17) % 256, (x * 29 + y * 91 + 40) % 256, (y * 67) % 256});
  }
}

std::vector<BYTE> Pixels(const DibImage& image) {
  return std::vector<BYTE>(image.Bits(),
                           image.Bits() + static_cast<size_t>(image.Stride()) * image.Height());
}

// The numbers are the positions in the main dialog's effect list; each must pick its effect with
// the kernel's own divisor and the contrast cut, and anything else must change nothing.
TEST(EffectsTest, ApplyEffectPicksTheEffectOfEachNumber) {
  const struct {
    int number;
    const char* name;
    void (*apply)(DibImage&);  // null: the picture stays as it is
  } kCases[] = {
      {0, "none", nullptr},
      {1, "grayscale", ToGrayscale},
      {2, "sepia", ToSepia},
      {3, "sharpen", SharpenAll},
      {4, "blur", BlurAll},
      {5, "contrast", StretchAll},
      {-1, "below the list", nullptr},
      {kEffectCount, "past the list", nullptr},
      {1000, "far past the list", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.number) + ", " + c.name);
    DibImage expected;
    DibImage actual;
    ASSERT_EQ(1, expected.Create(9, 7, 24, nullptr));
    ASSERT_EQ(1, actual.Create(9, 7, 24, nullptr));
    FillVaried(expected);
    FillVaried(actual);
    const std::vector<BYTE> original = Pixels(actual);
    if (c.apply) {
      c.apply(expected);
      ASSERT_NE(original, Pixels(expected)) << "the pattern does not show the effect";
    }
    ApplyEffect(actual, static_cast<Effect>(c.number));
    EXPECT_EQ(Pixels(expected), Pixels(actual));
  }
}

}  // namespace
