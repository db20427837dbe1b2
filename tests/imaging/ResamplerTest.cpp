/*
 * Checks an image resampler from the inside out: first its filter function and the fixed-point
 * weight tables built from it, then whole scalings of bitmaps, then the vector passes against the
 * plain ones. The tables are pinned to exact numbers, which makes the plain passes a fixed
 * reference that the SSE2 and SSE4.1 results must equal byte for byte. Test pictures come from
 * small per-byte functions or from a fixed seed, and results are compared over three colour bytes
 * per pixel. A scaling runs in two passes, columns first into an image of target width and source
 * height, then rows, and several tests rebuild one of those passes by hand.
 */
#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/ResampleTable.h"
#include "imaging/Resampler.h"
#include "imaging/ResamplerSimd.h"

namespace {

constexpr int kFrameBits = 32;
constexpr int kCellBits = 24;
// The weight that stands for 1.0, so weights are fixed-point numbers with 16 fractional bits:
// 29254 in a table means about 0.446.
constexpr int kFixedOne = 65536;
constexpr int kChannels = 3;
// One fixed seed for each generator here keeps the pictures and sizes the same from run to run, so
// a failure can be repeated. Adding or moving a draw shifts the values that come after it in that
// test.
constexpr uint32_t kRandomSeed = 20240611;

const ResampleEngine kVectorEngines[] = {ResampleEngine::kSse2, ResampleEngine::kSse41};

// The switch has no default, so a compiler can warn when an enumerator lacks a name; the return
// after it covers values outside the enumeration.
const char* EngineName(ResampleEngine engine) {
  switch (engine) {
    case ResampleEngine::kPlain:
      return "plain";
    case ResampleEngine::kSse2:
      return "SSE2";
    case ResampleEngine::kSse41:
      return "SSE4.1";
  }
  return "?";
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Creates the image and sets every byte of every pixel (the fourth too) from byteAt(x, y, b).
template <class ByteAt>
void MakeImage(DibImage& image, int width, int height, int bitCount, ByteAt byteAt) {
  // ASSERT_EQ leaves the function it stands in, which is why this helper returns void. It also
  // keeps the loops below from asking for pixel addresses in a bitmap that was not made.
  ASSERT_EQ(1, image.Create(width, height, bitCount, nullptr)) << SizeText(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      // The byte function is called row by row, pixel by pixel, byte by byte. Callers that draw
      // random numbers in it depend on this order for repeatable pictures.
      for (int b = 0; b < image.BytesPerPixel(); ++b)
        pixel[b] = static_cast<BYTE>(byteAt(x, y, b));
    }
  }
}

void MakeRandomImage(DibImage& image, int width, int height, int bitCount, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  MakeImage(image, width, height, bitCount, [&](int, int, int) { return byte(random); });
}

// Compares the size and bytes 0 ... 2 of every pixel (any fourth byte is not looked at); names
// the first difference.
testing::AssertionResult SameImage(const DibImage& expected, const DibImage& actual) {
  // Two images without a bitmap count as a failure, not as equal, so a scaling that produced
  // nothing cannot pass. This check and the size check come first because the loops take addresses
  // in both images with one set of coordinates.
  if (!expected.Bitmap() || !actual.Bitmap())
    return testing::AssertionFailure() << "an image holds no bitmap";
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    return testing::AssertionFailure()
           << "size " << SizeText(actual.Width(), actual.Height()) << ", expected "
           << SizeText(expected.Width(), expected.Height());
  }
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      const BYTE* want = expected.PixelAddress(x, y);
      const BYTE* got = actual.PixelAddress(x, y);
      // Stopping at three bytes lets a 32-bit source be compared directly with the 24-bit result
      // made from it.
      for (int b = 0; b < kChannels; ++b) {
        if (want[b] != got[b]) {
          // The braces turn the bytes into int, since a stream would print a BYTE as a character.
          return testing::AssertionFailure()
                 << "byte " << b << " of pixel (" << x << ", " << y << ") is " << int{got[b]}
                 << ", expected " << int{want[b]};
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// Copies one output position's run of TapCount() weights into a vector, so that EXPECT_EQ can
// compare the whole run and print it when it differs.
std::vector<int> TableWeights(const ResampleTable& table, int position) {
  const int32_t* weights = table.Weights(position);
  return std::vector<int>(weights, weights + table.TapCount());
}

std::vector<int> TableIndices(const ResampleTable& table, int position) {
  const int32_t* indices = table.Indices(position);
  return std::vector<int>(indices, indices + table.TapCount());
}

// ---- The kernel and the tables ----

TEST(LanczosKernelTest, CentreEdgesAndSupport) {
  EXPECT_EQ(1.0, LanczosKernel(0.0));
  // Close to zero the usual sin(x)/x form divides two vanishing numbers, so tiny arguments of
  // either sign must give exactly 1, not merely something near it.
  EXPECT_EQ(1.0, LanczosKernel(1e-17));
  EXPECT_EQ(1.0, LanczosKernel(-2e-16));
  EXPECT_EQ(0.0, LanczosKernel(3.0));
  EXPECT_EQ(0.0, LanczosKernel(-3.0));
  EXPECT_EQ(0.0, LanczosKernel(7.25));
  // The support reaches right up to 3: a value just inside still counts, while 3 itself is already
  // exactly zero.
  EXPECT_NE(0.0, LanczosKernel(2.999));
  // Negative lobe between 1 and 2, positive between 2 and 3, symmetric about 0.
  EXPECT_LT(LanczosKernel(1.5), 0.0);
  EXPECT_GT(LanczosKernel(2.5), 0.0);
  EXPECT_EQ(LanczosKernel(0.75), LanczosKernel(-0.75));
}

TEST(ResampleTableTest, DownsamplingFourToTwo) {
  // Output 0 is centred at source position 0.5 and output 1 at 2.5, both midway between two
  // pixels, so they share one symmetric row of weights. The row adds up to 65532, not 65536:
  // weights are rounded one by one and the small shortfall stays.
  const std::vector<int> weights = {241,   986,  -2228, -4367, 8880, 29254,
                                    29254, 8880, -4367, -2228, 986,  241};
  ResampleTable table;
  ASSERT_EQ(1, table.Build(4, 2));
  ASSERT_EQ(12, table.TapCount());
  ASSERT_EQ(2, table.TargetSize());
  EXPECT_EQ(weights, TableWeights(table, 0));
  EXPECT_EQ(weights, TableWeights(table, 1));
  // Taps beyond the picture repeat its edge pixel. Output 0 reaches from -5 to 6, so -5 ... 0 all
  // become 0 and 3 ... 6 all become 3; output 1 reaches from -3 to 8 and is limited the same way.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), TableIndices(table, 0));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}), TableIndices(table, 1));
}

TEST(ResampleTableTest, UpsamplingTwoToFour) {
  // Enlarging leaves the filter at its natural width of six taps. The outputs are centred at
  // -0.25, 0.25, 0.75 and 1.25, so the nearest pixel lies a quarter step to one side or the other
  // in turn, and the odd row is the even row reversed.
  const std::vector<int> even = {483, -4456, 17760, 58508, -8734, 1973};
  const std::vector<int> odd = {1973, -8734, 58508, 17760, -4456, 483};
  ResampleTable table;
  ASSERT_EQ(1, table.Build(2, 4));
  ASSERT_EQ(6, table.TapCount());
  ASSERT_EQ(4, table.TargetSize());
  EXPECT_EQ(even, TableWeights(table, 0));
  EXPECT_EQ(odd, TableWeights(table, 1));
  EXPECT_EQ(even, TableWeights(table, 2));
  EXPECT_EQ(odd, TableWeights(table, 3));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 1}), TableIndices(table, 0));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1}), TableIndices(table, 1));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1}), TableIndices(table, 2));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1}), TableIndices(table, 3));
}

// The same size along an axis keeps every pixel: six taps, the third weighs 65536 on the pixel
// itself, the others nothing.
TEST(ResampleTableTest, EqualSizesGiveOneFullWeight) {
  for (int size : {1, 2, 3, 7, 180, 1080, 1920}) {
    SCOPED_TRACE("size " + std::to_string(size));
    ResampleTable table;
    ASSERT_EQ(1, table.Build(size, size));
    ASSERT_EQ(6, table.TapCount());
    for (int i = 0; i < size; ++i) {
      std::vector<int> expected(6, 0);
      // With equal sizes the taps sit at whole distances from the centre, where the kernel is zero
      // except at the pixel itself. Tap 2 is that pixel even at the edges, where its neighbours
      // are limited to the picture.
      expected[2] = kFixedOne;
      ASSERT_EQ(expected, TableWeights(table, i)) << "output " << i;
      ASSERT_EQ(i, table.Indices(i)[2]) << "output " << i;
    }
  }
}

TEST(ResampleTableTest, SinglePixelUpToThree) {
  ResampleTable table;
  ASSERT_EQ(1, table.Build(1, 3));
  ASSERT_EQ(6, table.TapCount());
  for (int i = 0; i < 3; ++i) {
    int sum = 0;
    for (int j = 0; j < 6; ++j) {
      // With a single source pixel, each of the six taps must fall back to index 0, or the pass
      // would read outside the row.
      EXPECT_EQ(0, table.Indices(i)[j]) << "output " << i << " tap " << j;
      sum += table.Weights(i)[j];
    }
    // Rounding the weights may cost one unit. That is harmless to the pixels: 255 x 65535 / 65536
    // is 254.996, which still rounds to 255.
    EXPECT_TRUE(sum == kFixedOne || sum == kFixedOne - 1) << "output " << i << " sums to " << sum;
  }
}

// Strong reductions take many taps: the ceiling of 6 x S / T.
TEST(ResampleTableTest, TapCountGrowsWithReduction) {
  // For example 1920 -> 320 shrinks six times and takes 6 x 6 = 36 taps, and 5 -> 3 takes 6 x 5 /
  // 3 = 10.
  const struct {
    int source;
    int target;
    int taps;
  } cases[] = {{1920, 320, 36}, {1080, 180, 36}, {1280, 256, 30}, {5, 3, 10}, {7, 1, 42}};
  for (const auto& c : cases) {
    ResampleTable table;
    ASSERT_EQ(1, table.Build(c.source, c.target));
    EXPECT_EQ(c.taps, table.TapCount()) << c.source << " -> " << c.target;
  }
}

// ---- ResampleTo on images ----

struct AxisExample {
  const char* label;
  // Worked for 4 -> 2, output 0: 29254 x 100 + 8880 x 200 - 5368 x 255 = 3332560, where -5368 is
  // the sum of the last four weights, all on the edge pixel. Divided by 65536 this is 50.85,
  // stored as 51.
  std::vector<int> source;
  // The 2 -> 4 example also covers limiting to 0 ... 255. Output 0 gets -6761 x 255, which is
  // below zero and becomes 0; output 3 gets 72295 x 255 / 65536 = 281.3 and becomes 255. The two
  // between are 53.65 and 201.35, stored as 54 and 201.
  std::vector<int> expected;
};

// The blue channel carries the worked example, green its mirror image, red a constant.
const AxisExample kAxisExamples[] = {
    {"4 -> 2", {0, 100, 200, 255}, {51, 230}},
    {"2 -> 4", {0, 255}, {0, 54, 201, 255}},
};
// A flat channel must come out flat although the weights fall short of 65536: 77 x 65532 / 65536
// is 76.995, so cutting off the fraction instead of rounding would show up as 76.
constexpr int kConstantRed = 77;
// Seven pixels are 21 bytes, one 16-byte vector and five bytes over, so the vertical pass has both
// a vector part and a remainder to get right.
constexpr int kAcross = 7;  // pixels across the scaled axis: rows longer than one vector

// Reads the list from its end: n = 0 of {0, 100, 200, 255} gives 255. It serves source and
// expected values alike, because reversing the input of a symmetric filter reverses its output.
int Mirror(const std::vector<int>& values, int n) {
  return values[values.size() - 1 - n];
}

void CheckAxisExample(const AxisExample& example, bool alongX, const DibImage& result) {
  const int count = static_cast<int>(example.expected.size());
  // The size is asserted before the loops, which would otherwise take pixel addresses outside a
  // result of the wrong shape.
  ASSERT_EQ(alongX ? count : kAcross, result.Width());
  ASSERT_EQ(alongX ? kAcross : count, result.Height());
  ASSERT_EQ(3, result.BytesPerPixel());
  for (int n = 0; n < count; ++n) {
    for (int m = 0; m < kAcross; ++m) {
      const BYTE* pixel = alongX ? result.PixelAddress(n, m) : result.PixelAddress(m, n);
      ASSERT_EQ(example.expected[n], pixel[0]) << "blue of output " << n << " line " << m;
      ASSERT_EQ(Mirror(example.expected, n), pixel[1]) << "green of output " << n;
      ASSERT_EQ(kConstantRed, pixel[2]) << "red of output " << n;
    }
  }
}

TEST(ResampleToTest, WorkedExamplesAlongEitherAxis) {
  for (const AxisExample& example : kAxisExamples) {
    for (bool alongX : {true, false}) {
      for (int bitCount : {kCellBits, kFrameBits}) {
        for (ResampleEngine engine :
             {ResampleEngine::kPlain, ResampleEngine::kSse2, ResampleEngine::kSse41}) {
          // An engine the processor lacks is passed over, since its instructions could not run
          // there.
          if (!ResampleEngineAvailable(engine))
            continue;
          SCOPED_TRACE(std::string(example.label) + (alongX ? " along x, " : " along y, ") +
                       std::to_string(bitCount) + " bits, " + EngineName(engine));
          const int count = static_cast<int>(example.source.size());
          DibImage source;
          MakeImage(source, alongX ? count : kAcross, alongX ? kAcross : count, bitCount,
                    [&](int x, int y, int b) {
                      const int n = alongX ? x : y;
                      if (b == 0)
                        return example.source[n];
                      if (b == 1)
                        return Mirror(example.source, n);
                      // A 24-bit image never asks for byte 3. In a 32-bit one it gets a value
                      // unlike the channels, so a pass that mixed it in would miss the expected
                      // numbers.
                      return b == 2 ? kConstantRed : 0xC3;
                    });
          const int outputs = static_cast<int>(example.expected.size());
          DibImage result;
          ResampleWith(engine, source, result, alongX ? outputs : kAcross,
                       alongX ? kAcross : outputs);
          CheckAxisExample(example, alongX, result);
        }
      }
    }
  }
}

TEST(ResampleToTest, DefaultEngineUsesTheSameFilter) {
  DibImage source;
  MakeImage(source, 4, 1, kFrameBits, [](int x, int, int b) {
    const int values[] = {0, 100, 200, 255};
    // The three colour bytes all carry the 4 -> 2 example, so one pair of results, 51 and 230,
    // holds for each channel.
    return b == 3 ? 0xFF : values[x];
  });
  DibImage result;
  ResampleTo(source, result, 2, 1);
  ASSERT_EQ(2, result.Width());
  ASSERT_EQ(1, result.Height());
  ASSERT_EQ(3, result.BytesPerPixel());
  for (int b = 0; b < kChannels; ++b) {
    EXPECT_EQ(51, result.PixelAddress(0, 0)[b]);
    EXPECT_EQ(230, result.PixelAddress(1, 0)[b]);
  }
}

// Equal sizes copy bytes 0 ... 2 unfiltered into a new 24-bit image, replacing what dest held.
TEST(ResampleToTest, EqualSizesCopy) {
  std::mt19937 random(kRandomSeed);
  for (int bitCount : {kCellBits, kFrameBits}) {
    SCOPED_TRACE(std::to_string(bitCount) + " bits");
    DibImage source;
    MakeRandomImage(source, 13, 9, bitCount, random);
    DibImage dest;
    // The destination starts with another size and another depth, so the checks below fail if its
    // old bitmap is kept.
    ASSERT_EQ(1, dest.Create(40, 30, kFrameBits, nullptr));
    ResampleTo(source, dest, 13, 9);
    ASSERT_EQ(13, dest.Width());
    ASSERT_EQ(9, dest.Height());
    ASSERT_EQ(3, dest.BytesPerPixel());
    EXPECT_TRUE(SameImage(source, dest));
  }
}

// With only the width changed, the result is the horizontal pass's output unchanged: the
// vertical table of equal sizes reproduces every row. Likewise with only the height changed, the
// horizontal table reproduces every column and the result is the vertical pass's output.
TEST(ResampleToTest, OneAxisChangeKeepsTheOtherExactly) {
  const struct {
    int width;
    int height;
    int targetWidth;
    int targetHeight;
  } cases[] = {{37, 11, 16, 11}, {37, 11, 90, 11}, {9, 40, 9, 13}, {9, 40, 9, 71}};
  std::mt19937 random(kRandomSeed);
  for (const auto& c : cases) {
    for (int bitCount : {kCellBits, kFrameBits}) {
      SCOPED_TRACE(SizeText(c.width, c.height) + " -> " + SizeText(c.targetWidth, c.targetHeight) +
                   ", " + std::to_string(bitCount) + " bits");
      DibImage source;
      MakeRandomImage(source, c.width, c.height, bitCount, random);
      DibImage whole;
      ResampleTo(source, whole, c.targetWidth, c.targetHeight);

      DibImage onePass;
      ResampleTable table;
      // Builds the changed axis's pass alone. The horizontal pass takes the source at either
      // depth, as it does in a full scaling.
      if (c.targetHeight == c.height) {
        ASSERT_EQ(1, table.Build(c.width, c.targetWidth));
        ASSERT_EQ(1, onePass.Create(c.targetWidth, c.height, kCellBits, nullptr));
        HorizontalPassPlain(table, source, onePass);
      } else {
        DibImage copy;
        // In a full scaling the vertical pass reads the 24-bit output of the horizontal one. This
        // unfiltered copy is what that output equals when the width stays the same.
        MakeImage(copy, c.width, c.height, kCellBits,
                  [&](int x, int y, int b) { return source.PixelAddress(x, y)[b]; });
        ASSERT_EQ(1, table.Build(c.height, c.targetHeight));
        ASSERT_EQ(1, onePass.Create(c.width, c.targetHeight, kCellBits, nullptr));
        VerticalPassPlain(table, copy, onePass);
      }
      EXPECT_TRUE(SameImage(onePass, whole));
    }
  }
}

// One resampler kept over calls of changing sizes, as the worker keeps one for a sheet, gives the
// bytes of a fresh scaling every time: a table of other sizes is never reused.
TEST(ResampleToTest, KeptResamplerFollowsChangingSizes) {
  // The second call repeats the first, so kept tables may serve again. After that target height,
  // source width and source height change one at a time, which exposes a table matched by fewer
  // than both of its sizes; the later calls return to earlier sizes and swap source with target.
  const struct {
    int width;
    int height;
    int targetWidth;
    int targetHeight;
  } calls[] = {{40, 30, 16, 9},  {40, 30, 16, 9},  {40, 30, 16, 12}, {41, 30, 16, 12},
               {41, 31, 16, 12}, {40, 30, 16, 9},  {16, 9, 40, 30},  {40, 30, 16, 9}};
  std::mt19937 random(kRandomSeed);
  Resampler kept;
  for (const auto& c : calls) {
    SCOPED_TRACE(SizeText(c.width, c.height) + " -> " + SizeText(c.targetWidth, c.targetHeight));
    DibImage source;
    MakeRandomImage(source, c.width, c.height, kFrameBits, random);
    DibImage fresh;
    ResampleTo(source, fresh, c.targetWidth, c.targetHeight);
    DibImage reused;
    // The fresh scaling of the same picture is the reference; the pixels are new in each call, so
    // a result left over from the call before would not match.
    kept.Resample(source, reused, c.targetWidth, c.targetHeight);
    EXPECT_TRUE(SameImage(fresh, reused));
  }
}

// A single pixel scaled up to three keeps its value, for every value.
TEST(ResampleToTest, SinglePixelUpToThreeKeepsEveryValue) {
  for (bool alongX : {true, false}) {
    for (int bitCount : {kCellBits, kFrameBits}) {
      SCOPED_TRACE(std::string(alongX ? "along x, " : "along y, ") + std::to_string(bitCount));
      // Line v holds the value v in blue, 255 - v in green, v ^ 0x5A in red.
      auto value = [](int v, int b) {
        // Each of the three formulas maps 0 ... 255 onto all 256 values, so each channel meets
        // every value while the channels of a pixel mostly differ.
        return b == 0 ? v : b == 1 ? 255 - v : b == 2 ? v ^ 0x5A : 9;
      };
      DibImage source;
      MakeImage(source, alongX ? 1 : 256, alongX ? 256 : 1, bitCount,
                [&](int x, int y, int b) { return value(alongX ? y : x, b); });
      DibImage result;
      ResampleTo(source, result, alongX ? 3 : 256, alongX ? 256 : 3);
      ASSERT_EQ(alongX ? 3 : 256, result.Width());
      ASSERT_EQ(alongX ? 256 : 3, result.Height());
      for (int v = 0; v < 256; ++v) {
        for (int n = 0; n < 3; ++n) {
          const BYTE* pixel = alongX ? result.PixelAddress(n, v) : result.PixelAddress(v, n);
          for (int b = 0; b < kChannels; ++b)
            ASSERT_EQ(value(v, b), pixel[b]) << "value " << v << " output " << n << " byte " << b;
        }
      }
    }
  }
}

// The fourth byte of a 32-bit source never reaches the result.
TEST(ResampleToTest, FourthByteIsIgnored) {
  const struct {
    int width;
    int height;
  } targets[] = {{23, 17}, {11, 17}, {50, 40}, {7, 3}, {1, 1}, {60, 5}};
  std::mt19937 random(kRandomSeed);
  std::uniform_int_distribution<int> byte(0, 255);
  // The colours are drawn once and kept, so both pictures share them exactly and differ in the
  // fourth byte alone.
  std::vector<int> colours(23 * 17 * 3);
  for (int& colour : colours)
    colour = byte(random);
  auto colourAt = [&](int x, int y, int b) { return colours[(y * 23 + x) * 3 + b]; };
  DibImage garbage;
  MakeImage(garbage, 23, 17, kFrameBits,
            [&](int x, int y, int b) { return b < kChannels ? colourAt(x, y, b) : byte(random); });
  DibImage clean;
  MakeImage(clean, 23, 17, kFrameBits,
            [&](int x, int y, int b) { return b < kChannels ? colourAt(x, y, b) : 0; });
  for (const auto& target : targets) {
    // Each engine is compared with itself, so a difference can come from the fourth byte but not
    // from a disagreement between engines.
    for (ResampleEngine engine :
         {ResampleEngine::kPlain, ResampleEngine::kSse2, ResampleEngine::kSse41}) {
      if (!ResampleEngineAvailable(engine))
        continue;
      SCOPED_TRACE(SizeText(target.width, target.height) + ", " + EngineName(engine));
      DibImage fromGarbage;
      DibImage fromClean;
      ResampleWith(engine, garbage, fromGarbage, target.width, target.height);
      ResampleWith(engine, clean, fromClean, target.width, target.height);
      EXPECT_TRUE(SameImage(fromClean, fromGarbage));
    }
  }
}

// A target of width or height 0, sources of 8 or 16 bits, and an intermediate image that cannot
// be made leave dest as it was.
TEST(ResampleToTest, RefusedCallsLeaveDestUntouched) {
  std::mt19937 random(kRandomSeed);
  DibImage frame;
  MakeRandomImage(frame, 16, 12, kFrameBits, random);
  DibImage palette;
  ASSERT_EQ(1, palette.Create(16, 12, 8, nullptr));
  DibImage highColour;
  ASSERT_EQ(1, highColour.Create(16, 12, 16, nullptr));
  DibImage empty;
  // The pairs with the source's own size matter because equal sizes take a copying path, which
  // must refuse 8 bits too. The last call's intermediate image is 100000000 wide and 12 high, 3.6
  // billion bytes and beyond a signed 32-bit size, while the final image of 6 rows would need 1.8
  // billion and fit.
  const struct {
    const char* label;
    const DibImage& source;
    int width;
    int height;
  } calls[] = {
      {"width 0", frame, 0, 6},      {"height 0", frame, 8, 0},
      {"both 0", frame, 0, 0},       {"8 bits", palette, 8, 6},
      {"16 bits", highColour, 8, 6}, {"8 bits, same size", palette, 16, 12},
      {"no bitmap", empty, 8, 6},    {"intermediate beyond 32-bit sizes", frame, 100000000, 6},
  };
  DibImage dest;
  MakeRandomImage(dest, 5, 4, kCellBits, random);
  DibImage before;
  MakeImage(before, 5, 4, kCellBits,
            [&](int x, int y, int b) { return dest.PixelAddress(x, y)[b]; });
  // The handle is compared as well as the pixels, so replacing the bitmap by an equal one also
  // counts as touching it.
  const HBITMAP bitmap = dest.Bitmap();
  for (const auto& call : calls) {
    SCOPED_TRACE(call.label);
    ResampleTo(call.source, dest, call.width, call.height);
    EXPECT_EQ(bitmap, dest.Bitmap());
    EXPECT_TRUE(SameImage(before, dest));
  }
}

// ---- The vector passes against the plain ones ----

struct PassSizes {
  int width;
  int height;
  int targetWidth;
  int targetHeight;
};

std::vector<PassSizes> RandomSizes(std::mt19937& random) {
  // The fixed sizes cover single pixels, rows just under and over 16 bytes (5 and 6 pixels wide),
  // one unchanged axis, and strong reductions such as 300 -> 3; 60 random ones follow.
  std::vector<PassSizes> sizes = {
      {1, 1, 7, 5},         {7, 5, 1, 1},    {6, 6, 5, 5},      {16, 16, 15, 17},
      {33, 9, 2, 40},       {300, 4, 3, 2},  {5, 300, 6, 1},    {640, 360, 107, 60},
      {320, 180, 640, 480}, {96, 54, 96, 7}, {17, 19, 17, 100}, {200, 3, 199, 3},
  };
  std::uniform_int_distribution<int> side(1, 160);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int n = 0; n < 60; ++n) {
    // Braces evaluate their entries from left to right, so the width is drawn before the height
    // with any compiler; function arguments would not promise that.
    PassSizes s{side(random), side(random), 0, 0};
    // Mostly within a factor of two either way, now and then a strong reduction.
    auto target = [&](int size) {
      std::uniform_int_distribution<int> nearby(1, size * 2);
      std::uniform_int_distribution<int> small(1, 1 + size / 8);
      // About one draw in four picks the small range: a side of 160 then ends at 1 ... 21,
      // otherwise at 1 ... 320.
      return coin(random) == 0 ? small(random) : nearby(random);
    };
    s.targetWidth = target(s.width);
    s.targetHeight = target(s.height);
    sizes.push_back(s);
  }
  return sizes;
}

TEST(ResamplerSimdTest, PassesMatchThePlainOnes) {
  std::mt19937 random(kRandomSeed);
  // The sizes are all drawn before the first picture is filled, so the amount of picture data does
  // not influence them.
  for (const PassSizes& s : RandomSizes(random)) {
    for (int bitCount : {kCellBits, kFrameBits}) {
      const std::string label = SizeText(s.width, s.height) + " -> " +
                                SizeText(s.targetWidth, s.targetHeight) + ", " +
                                std::to_string(bitCount) + " bits";
      SCOPED_TRACE(label);
      DibImage source;
      MakeRandomImage(source, s.width, s.height, bitCount, random);
      ResampleTable columns;
      ASSERT_EQ(1, columns.Build(s.width, s.targetWidth));
      DibImage plainRows;
      ASSERT_EQ(1, plainRows.Create(s.targetWidth, s.height, kCellBits, nullptr));
      // The plain output of this pass is both the reference for the vector horizontal passes and
      // the input of each vertical pass below. A mistake in one vector pass therefore cannot spoil
      // the check of the other.
      HorizontalPassPlain(columns, source, plainRows);

      ResampleTable rows;
      ASSERT_EQ(1, rows.Build(s.height, s.targetHeight));
      DibImage plain;
      ASSERT_EQ(1, plain.Create(s.targetWidth, s.targetHeight, kCellBits, nullptr));
      VerticalPassPlain(rows, plainRows, plain);

      for (bool useSse41 : {false, true}) {
        if (useSse41 && !ResampleEngineAvailable(ResampleEngine::kSse41))
          continue;
        SCOPED_TRACE(useSse41 ? "SSE4.1" : "SSE2");
        DibImage vectorRows;
        ASSERT_EQ(1, vectorRows.Create(s.targetWidth, s.height, kCellBits, nullptr));
        ASSERT_EQ(1, HorizontalPassSimd(columns, source, vectorRows, useSse41));
        ASSERT_TRUE(SameImage(plainRows, vectorRows)) << "horizontal pass";
      }
      DibImage vector;
      ASSERT_EQ(1, vector.Create(s.targetWidth, s.targetHeight, kCellBits, nullptr));
      // Rows of fewer than 16 bytes are the plain pass's.
      ASSERT_EQ(s.targetWidth * kChannels >= 16 ? 1 : 0, VerticalPassSimd(rows, plainRows, vector));
      if (s.targetWidth * kChannels >= 16) {
        ASSERT_TRUE(SameImage(plain, vector)) << "vertical pass";
      }

      for (ResampleEngine engine : kVectorEngines) {
        if (!ResampleEngineAvailable(engine))
          continue;
        DibImage whole;
        // The whole scaling must match at any width, including the narrow ones that the vector
        // vertical pass declines, so this also checks that the engine falls back correctly.
        ResampleWith(engine, source, whole, s.targetWidth, s.targetHeight);
        ASSERT_TRUE(SameImage(plain, whole)) << EngineName(engine);
      }
    }
  }
}

TEST(ResamplerSimdTest, FastestEngineIsAVectorOne) {
  const ResampleEngine fastest = FastestResampleEngine();
  // Needs a processor with at least SSE2, which every 64-bit x86 one has.
  EXPECT_NE(ResampleEngine::kPlain, fastest);
  EXPECT_TRUE(ResampleEngineAvailable(fastest));
}

}  // namespace
