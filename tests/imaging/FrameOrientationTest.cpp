#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/FrameOrientation.h"

namespace {

// Every pixel tells where it came from: blue and green its x and y, red a fixed marker, the
// fourth byte a mix of both, so a pixel landing anywhere else is caught.
constexpr BYTE kRedMarker = 0x5A;

DWORD SourceColour(int x, int y) {
  return static_cast<DWORD>(x & 0xFF) | static_cast<DWORD>(y & 0xFF) << 8 |
         static_cast<DWORD>(kRedMarker) << 16 | static_cast<DWORD>((x * 7 + y * 13) & 0xFF) << 24;
}

DWORD PixelOf(const DibImage& image, int x, int y) {
  DWORD value = 0;
  std::memcpy(&value, image.PixelAddress(x, y), sizeof(value));
  return value;
}

int MakeLabelledImage(DibImage& image, int width, int height) {
  if (!image.Create(width, height, 32, nullptr))
    return 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const DWORD colour = SourceColour(x, y);
      std::memcpy(image.PixelAddress(x, y), &colour, sizeof(colour));
    }
  }
  return 1;
}

enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

struct OrientationCase {
  const char* name;
  FrameOrientation orientation;
  // Where the stored top-left, top-right and bottom-left corners are shown.
  Corner topLeftTo;
  Corner topRightTo;
  Corner bottomLeftTo;
};

// Mirrored first, then turned clockwise: a mirrored quarter turn sends the stored top-left corner
// to the top right, and the turn carries it on to the bottom right.
const OrientationCase kOrientations[] = {
    {"as stored", {0, false}, kTopLeft, kTopRight, kBottomLeft},
    {"90 clockwise", {1, false}, kTopRight, kBottomRight, kTopLeft},
    {"180", {2, false}, kBottomRight, kBottomLeft, kTopRight},
    {"270 clockwise", {3, false}, kBottomLeft, kTopLeft, kBottomRight},
    {"mirrored", {0, true}, kTopRight, kTopLeft, kBottomRight},
    {"mirrored, 90 clockwise (transverse)", {1, true}, kBottomRight, kTopRight, kBottomLeft},
    {"mirrored, 180 (upside down)", {2, true}, kBottomLeft, kBottomRight, kTopLeft},
    {"mirrored, 270 clockwise (transposed)", {3, true}, kTopLeft, kBottomLeft, kTopRight},
};

POINT CornerPoint(Corner corner, int width, int height) {
  const LONG right = width - 1;
  const LONG bottom = height - 1;
  switch (corner) {
    case kTopRight:
      return {right, 0};
    case kBottomRight:
      return {right, bottom};
    case kBottomLeft:
      return {0, bottom};
    default:
      return {0, 0};
  }
}

// Checks every stored pixel at the place the three corners of the case put it.
void ExpectShownAsCornersSay(const OrientationCase& test,
                             int width,
                             int height,
                             const DibImage& shown) {
  const bool swaps = test.orientation.SwapsSides();
  const int shownWidth = swaps ? height : width;
  const int shownHeight = swaps ? width : height;
  ASSERT_EQ(shownWidth, shown.Width());
  ASSERT_EQ(shownHeight, shown.Height());
  ASSERT_EQ(4, shown.BytesPerPixel());
  const POINT origin = CornerPoint(test.topLeftTo, shownWidth, shownHeight);
  const POINT rightEnd = CornerPoint(test.topRightTo, shownWidth, shownHeight);
  const POINT bottomEnd = CornerPoint(test.bottomLeftTo, shownWidth, shownHeight);
  // One stored step right or down is one shown step along these.
  const int rightX = (rightEnd.x - origin.x) / (width - 1);
  const int rightY = (rightEnd.y - origin.y) / (width - 1);
  const int downX = (bottomEnd.x - origin.x) / (height - 1);
  const int downY = (bottomEnd.y - origin.y) / (height - 1);
  ASSERT_EQ(1, std::abs(rightX) + std::abs(rightY));
  ASSERT_EQ(1, std::abs(downX) + std::abs(downY));
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int shownX = origin.x + x * rightX + y * downX;
      const int shownY = origin.y + x * rightY + y * downY;
      if (PixelOf(shown, shownX, shownY) != SourceColour(x, y) && ++wrong <= 3) {
        ADD_FAILURE() << "stored (" << x << ", " << y << ") is not at shown (" << shownX << ", "
                      << shownY << ")";
      }
    }
  }
  EXPECT_EQ(0, wrong);
}

TEST(FrameOrientationTest, EachOrientationShowsEveryPixelWhereTheCornersGo) {
  // A small picture, and one whose sides are not whole tiles of the turned copy.
  const SIZE sizes[] = {{5, 3}, {131, 67}};
  for (const SIZE size : sizes) {
    DibImage source;
    ASSERT_EQ(1, MakeLabelledImage(source, size.cx, size.cy));
    for (const OrientationCase& test : kOrientations) {
      SCOPED_TRACE(std::string(test.name) + " of " + std::to_string(size.cx) + "x" +
                   std::to_string(size.cy));
      DibImage shown;
      ASSERT_EQ(1, OrientFrame(source, test.orientation, shown));
      ExpectShownAsCornersSay(test, size.cx, size.cy, shown);
    }
  }
}

TEST(FrameOrientationTest, IdentityAndSwappedSidesFollowTheTurns) {
  for (const OrientationCase& test : kOrientations) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.orientation.quarterTurns == 0 && !test.orientation.mirrored,
              test.orientation.IsIdentity());
    EXPECT_EQ(test.orientation.quarterTurns % 2 == 1, test.orientation.SwapsSides());
  }
  // A full turn more or less is the same orientation.
  EXPECT_TRUE((FrameOrientation{4, false}.IsIdentity()));
  EXPECT_TRUE((FrameOrientation{-1, false}.SwapsSides()));
}

TEST(FrameOrientationTest, DestinationIsKeptWhenItsSizeFitsAndRemadeWhenNot) {
  DibImage source;
  ASSERT_EQ(1, MakeLabelledImage(source, 6, 4));

  DibImage fitting;
  ASSERT_EQ(1, fitting.Create(4, 6, 32, nullptr));
  const HGDIOBJ fittingBitmap = fitting.Handle();
  ASSERT_EQ(1, OrientFrame(source, {1, false}, fitting));
  EXPECT_EQ(fittingBitmap, fitting.Handle());
  ExpectShownAsCornersSay(kOrientations[1], 6, 4, fitting);

  // Wrong sides, and the right sides at the wrong depth.
  DibImage unturned;
  ASSERT_EQ(1, unturned.Create(6, 4, 32, nullptr));
  ASSERT_EQ(1, OrientFrame(source, {3, false}, unturned));
  ExpectShownAsCornersSay(kOrientations[3], 6, 4, unturned);
  DibImage shallow;
  ASSERT_EQ(1, shallow.Create(6, 4, 24, nullptr));
  ASSERT_EQ(1, OrientFrame(source, {2, true}, shallow));
  ExpectShownAsCornersSay(kOrientations[6], 6, 4, shallow);
}

TEST(FrameOrientationTest, TurnsInPlaceAndRefusesPicturesBelow32Bits) {
  DibImage image;
  ASSERT_EQ(1, MakeLabelledImage(image, 7, 3));
  ASSERT_EQ(1, OrientFrame(image, {1, true}, image));
  ExpectShownAsCornersSay(kOrientations[5], 7, 3, image);

  DibImage shallow;
  ASSERT_EQ(1, shallow.Create(4, 2, 24, nullptr));
  DibImage dest;
  ASSERT_EQ(1, dest.Create(3, 3, 32, nullptr));
  const HGDIOBJ destBitmap = dest.Handle();
  EXPECT_EQ(0, OrientFrame(shallow, {1, false}, dest));
  EXPECT_EQ(destBitmap, dest.Handle());
  EXPECT_EQ(3, dest.Width());
  DibImage empty;
  EXPECT_EQ(0, OrientFrame(empty, {0, false}, dest));
}

// libavutil/display.c's av_display_rotation_set, av_display_matrix_flip and
// av_display_rotation_get, written out from its formulas.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFixedOne = 1 << 16;

struct DisplayMatrix {
  int32_t values[9];
};

DisplayMatrix RotationSet(double angle) {
  const double radians = -angle * kPi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  DisplayMatrix matrix = {};
  matrix.values[0] = static_cast<int32_t>(c * kFixedOne);
  matrix.values[1] = static_cast<int32_t>(-s * kFixedOne);
  matrix.values[3] = static_cast<int32_t>(s * kFixedOne);
  matrix.values[4] = static_cast<int32_t>(c * kFixedOne);
  matrix.values[8] = 1 << 30;
  return matrix;
}

DisplayMatrix MatrixFlip(DisplayMatrix matrix, bool hflip, bool vflip) {
  const int flip[] = {hflip ? -1 : 1, vflip ? -1 : 1, 1};
  for (int i = 0; i < 9; ++i)
    matrix.values[i] *= flip[i % 3];
  return matrix;
}

// The angle ffprobe prints as "rotation": counter-clockwise degrees.
double RotationGet(const DisplayMatrix& matrix) {
  const double a = matrix.values[0] / kFixedOne, b = matrix.values[1] / kFixedOne;
  const double c = matrix.values[3] / kFixedOne, d = matrix.values[4] / kFixedOne;
  return -std::atan2(b / std::hypot(b, d), a / std::hypot(a, c)) * 180 / kPi;
}

struct MatrixCase {
  const char* name;
  double angle;  // given to av_display_rotation_set
  bool hflip;
  bool vflip;
  double ffprobeRotation;
  FrameOrientation expected;
};

// av_display_rotation_set(90) makes what ffprobe shows as rotation=-90, which players turn 90
// degrees clockwise. A flip of the matrix mirrors the picture after the turn; mirroring after
// a turn is mirroring before the opposite turn.
const MatrixCase kMatrixCases[] = {
    {"none", 0, false, false, 0, {0, false}},
    {"90 clockwise", 90, false, false, -90, {1, false}},
    {"90 counter-clockwise", -90, false, false, 90, {3, false}},
    {"270 clockwise", 270, false, false, 90, {3, false}},
    {"180", 180, false, false, 180, {2, false}},
    {"mirrored", 0, true, false, 180, {0, true}},
    {"upside down", 0, false, true, 0, {2, true}},
    {"90 clockwise, then mirrored", 90, true, false, -90, {3, true}},
    {"90 counter-clockwise, then mirrored", -90, true, false, 90, {1, true}},
    {"90 clockwise, then upside down", 90, false, true, 90, {1, true}},
    {"180, then mirrored", 180, true, false, 0, {2, true}},
    {"88 clockwise rounds to 90", 88, false, false, -88, {1, false}},
    {"-176 rounds to 180", -176, false, false, 176, {2, false}},
};

TEST(FrameOrientationTest, DisplayMatricesMapToTheNearestOrientation) {
  for (const MatrixCase& test : kMatrixCases) {
    SCOPED_TRACE(test.name);
    const DisplayMatrix matrix = MatrixFlip(RotationSet(test.angle), test.hflip, test.vflip);
    // The same degrees, counted round the circle.
    EXPECT_NEAR(0, std::remainder(test.ffprobeRotation - RotationGet(matrix), 360), 0.01);
    const FrameOrientation got = OrientationFromDisplayMatrix(matrix.values);
    EXPECT_EQ(test.expected.quarterTurns, got.quarterTurns);
    EXPECT_EQ(test.expected.mirrored, got.mirrored);
  }
}

TEST(FrameOrientationTest, DisplayMatricesAsContainersStoreThem) {
  // A portrait phone movie's MP4 track header: 0 1 0 / -1 0 0 / the height across as the shift.
  const int32_t portrait[9] = {0, 1 << 16, 0, -(1 << 16), 0, 0, 1080 << 16, 0, 1 << 30};
  const FrameOrientation turned = OrientationFromDisplayMatrix(portrait);
  EXPECT_EQ(1, turned.quarterTurns);
  EXPECT_FALSE(turned.mirrored);

  // Scale does not change the orientation; a mirror is a negative determinant.
  const int32_t doubledMirror[9] = {-(2 << 16), 0, 0, 0, 2 << 16, 0, 0, 0, 1 << 30};
  const FrameOrientation mirrored = OrientationFromDisplayMatrix(doubledMirror);
  EXPECT_EQ(0, mirrored.quarterTurns);
  EXPECT_TRUE(mirrored.mirrored);

  const int32_t zero[9] = {};
  const int32_t singular[9] = {1 << 16, 1 << 16, 0, 1 << 16, 1 << 16, 0, 0, 0, 1 << 30};
  for (const int32_t* degenerate : {zero, singular, static_cast<const int32_t*>(nullptr)}) {
    EXPECT_TRUE(OrientationFromDisplayMatrix(degenerate).IsIdentity());
  }
}

}  // namespace
