#include "imaging/YuvConversion.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/Bgr.h"

namespace {

// One picture's planes in memory of its own, chroma rounded up, rows padded as decoders pad.
struct Planes {
  Planes(int width, int height)
      : width(width),
        height(height),
        chromaWidth((width + 1) / 2),
        chromaHeight((height + 1) / 2),
        y(static_cast<size_t>(kPitch) * height),
        u(static_cast<size_t>(kPitch) * chromaHeight),
        v(static_cast<size_t>(kPitch) * chromaHeight) {}

  Yuv420Planes View() const {
    return {y.data(), u.data(), v.data(), kPitch, kPitch, kPitch, width, height};
  }

  static constexpr int kPitch = 64;
  int width;
  int height;
  int chromaWidth;
  int chromaHeight;
  std::vector<uint8_t> y;
  std::vector<uint8_t> u;
  std::vector<uint8_t> v;
};

// Levels as Wine's DirectShow gives them for a plain picture of one Y'CbCr value: luma is not
// offset by 16, so white (235) ends at 253 and black (16) at 0.
TEST(YuvConversionTest, PlainPicturesGiveTheLevelsOfTheFixedPointMatrix) {
  struct LevelCase {
    uint8_t y, u, v;
    YuvMatrix matrix;
    Bgr expected;
  };
  const LevelCase cases[] = {
      {16, 128, 128, YuvMatrix::kBt601, {0, 0, 0}},
      {19, 128, 128, YuvMatrix::kBt601, {1, 1, 1}},
      {128, 128, 128, YuvMatrix::kBt601, {128, 128, 128}},
      {235, 128, 128, YuvMatrix::kBt601, {253, 253, 253}},
      {240, 128, 128, YuvMatrix::kBt709, {255, 255, 255}},
      // Studio red and green of each matrix: a channel clipped at 0, the others short of 255.
      {81, 90, 240, YuvMatrix::kBt601, {0, 0, 253}},
      {145, 54, 34, YuvMatrix::kBt601, {0, 250, 0}},
      {63, 102, 240, YuvMatrix::kBt709, {0, 0, 254}},
      {173, 42, 26, YuvMatrix::kBt709, {0, 251, 0}},
      // BT.601's red read as BT.709 is another colour.
      {81, 90, 240, YuvMatrix::kBt709, {0, 21, 255}},
  };
  for (const LevelCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.y) + "," + std::to_string(row.u) + "," + std::to_string(row.v) +
                 (row.matrix == YuvMatrix::kBt709 ? " 709" : " 601"));
    Planes planes(20, 2);  // a SIMD block and a tail
    std::memset(planes.y.data(), row.y, planes.y.size());
    std::memset(planes.u.data(), row.u, planes.u.size());
    std::memset(planes.v.data(), row.v, planes.v.size());
    DibImage image;
    ASSERT_EQ(1, image.Create(20, 2, 32, nullptr));
    ASSERT_TRUE(ConvertYuv420ToBgrx(planes.View(), row.matrix, image));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 20; ++x) {
        const BYTE* pixel = image.PixelAddress(x, y);
        ASSERT_EQ(row.expected.blue, pixel[0]) << x << "," << y;
        ASSERT_EQ(row.expected.green, pixel[1]) << x << "," << y;
        ASSERT_EQ(row.expected.red, pixel[2]) << x << "," << y;
        ASSERT_EQ(255, pixel[3]) << x << "," << y;
      }
    }
  }
}

// Random pictures of every width from 1 to 40 and heights 1 to 5: each row equals the plain
// conversion of its luma with the chroma row paired from the bottom (with an odd height the top
// row has a chroma row to itself), in both matrices.
TEST(YuvConversionTest, EveryRowMatchesThePlainConversionOfItsChromaRow) {
  std::mt19937 random(12345);
  for (YuvMatrix matrix : {YuvMatrix::kBt601, YuvMatrix::kBt709}) {
    for (int height = 1; height <= 5; ++height) {
      for (int width = 1; width <= 40; ++width) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Planes planes(width, height);
        for (std::vector<uint8_t>* plane : {&planes.y, &planes.u, &planes.v}) {
          for (uint8_t& sample : *plane)
            sample = static_cast<uint8_t>(random());
        }
        DibImage image;
        ASSERT_EQ(1, image.Create(width, height, 32, nullptr));
        ASSERT_TRUE(ConvertYuv420ToBgrx(planes.View(), matrix, image));
        std::vector<uint8_t> plain(static_cast<size_t>(width) * 4);
        for (int row = 0; row < height; ++row) {
          const int fromBottom = height - 1 - row;
          const int chromaRow = planes.chromaHeight - 1 - fromBottom / 2;
          ConvertYuv420RowPlain(&planes.y[static_cast<size_t>(row) * Planes::kPitch],
                                &planes.u[static_cast<size_t>(chromaRow) * Planes::kPitch],
                                &planes.v[static_cast<size_t>(chromaRow) * Planes::kPitch], width,
                                matrix, plain.data());
          ASSERT_EQ(0, std::memcmp(plain.data(), image.PixelAddress(0, row), plain.size()))
              << "row " << row;
        }
      }
    }
  }
}

TEST(YuvConversionTest, RefusesAnImageOfAnotherSizeOrDepth) {
  Planes planes(8, 4);
  struct ImageCase {
    int width, height, bitCount;
  };
  const ImageCase cases[] = {{8, 4, 24}, {7, 4, 32}, {8, 5, 32}};
  for (const ImageCase& row : cases) {
    DibImage image;
    ASSERT_EQ(1, image.Create(row.width, row.height, row.bitCount, nullptr));
    std::memset(image.Bits(), 0xEE, static_cast<size_t>(image.Stride()) * row.height);
    EXPECT_FALSE(ConvertYuv420ToBgrx(planes.View(), YuvMatrix::kBt601, image));
    EXPECT_EQ(0xEE, image.Bits()[0]) << "written although refused";
  }
  DibImage empty;
  EXPECT_FALSE(ConvertYuv420ToBgrx(planes.View(), YuvMatrix::kBt601, empty));
}

TEST(YuvConversionTest, PicturesWithoutColourInformationAreBt709AboveStandardDefinition) {
  EXPECT_EQ(YuvMatrix::kBt601, DefaultYuvMatrix(480));
  EXPECT_EQ(YuvMatrix::kBt601, DefaultYuvMatrix(576));
  EXPECT_EQ(YuvMatrix::kBt709, DefaultYuvMatrix(578));
  EXPECT_EQ(YuvMatrix::kBt709, DefaultYuvMatrix(1080));
}

}  // namespace
