#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "imaging/Deinterlacer.h"
#include "imaging/DibImage.h"
#include "tests/common/Bgr.h"

namespace {

using Painter = std::function<Bgr(int x, int y)>;

// Fills a 32-bit image; y counts picture lines from the top.
int Paint(DibImage& image, int width, int height, const Painter& painter) {
  if (!image.Create(width, height, 32, nullptr))
    return 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Bgr colour = painter(x, y);
      BYTE* pixel = image.PixelAddress(x, y);
      pixel[0] = static_cast<BYTE>(colour.blue);
      pixel[1] = static_cast<BYTE>(colour.green);
      pixel[2] = static_cast<BYTE>(colour.red);
      pixel[3] = 0;
    }
  }
  return 1;
}

int Level(int value) {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

// A small repeatable noise of +-4 levels, below what counts as motion.
int Noise(int x, int y, int channel) {
  unsigned hash = (x * 73856093u) ^ (y * 19349663u) ^ (channel * 83492791u);
  hash ^= hash >> 13;
  hash *= 0x5bd1e995u;
  return static_cast<int>((hash >> 15) % 9) - 4;
}
constexpr int kNoise = 4;

constexpr int kWidth = 126;  // not whole groups of four pixels
constexpr int kHeight = 48;
constexpr int kLineLevel = 250;

// Thin lines at 45 degrees both ways, clear of the bands. A second-field pixel at either end of
// one has the line above or below it only, like a stroke one line high: the test leaves those
// two pixels out.
constexpr int kLineTop = 28;
constexpr int kLineBottom = kHeight - 2;
bool OnSlantedLine(int x, int y) {
  return y >= kLineTop && y < kLineBottom && (x - y == 10 || x + y == 110);
}
bool AtLineEnd(int y) {
  return y == kLineTop || y == kLineBottom - 1;
}

// A still picture rich in what a progressive frame holds: one-pixel stripes across, a gradient
// down, bands two and three lines high on either field, a dark block, a thin vertical line and
// the slanted ones, all under noise. Returns the level before the noise.
int StillLevel(int x, int y) {
  if (OnSlantedLine(x, y) || x == 60)
    return kLineLevel;
  if ((y >= 10 && y < 12) || (y >= 23 && y < 26))
    return 235;
  if (x >= 24 && x < 34 && y >= 28 && y < 35)
    return 15;
  return 40 + (x % 2) * 40 + (x % 7) * 6 + y * 2;
}

Bgr StillColour(int level) {
  return {level, level / 2 + 40, 200 - level / 2};
}

Bgr StillPicture(int x, int y) {
  const Bgr clean = StillColour(StillLevel(x, y));
  return {Level(clean.blue + Noise(x, y, 0)), Level(clean.green + Noise(x, y, 1)),
          Level(clean.red + Noise(x, y, 2))};
}

struct FieldOrder {
  const char* name;
  bool topFieldFirst;
};
const FieldOrder kFieldOrders[] = {{"top field first", true}, {"bottom field first", false}};

bool InFirstField(int y, bool topFieldFirst) {
  return (y % 2 == 0) == topFieldFirst;
}

bool Near(const Bgr& got, const Bgr& expected, int tolerance) {
  return std::abs(got.blue - expected.blue) <= tolerance &&
         std::abs(got.green - expected.green) <= tolerance &&
         std::abs(got.red - expected.red) <= tolerance;
}

// The second field's pixels of a slanted line look just like combing: they are rebuilt along the
// line from the first field's pixels of it, so they come back within the noise of the line. Their
// neighbours left and right may be rebuilt too (the rim of what looks like motion), and must then
// stay within the noise of what they were. Every other pixel is kept as it was.
TEST(DeinterlacerTest, StillPictureKeepsItsDetailInBothFieldOrders) {
  for (const FieldOrder& order : kFieldOrders) {
    SCOPED_TRACE(order.name);
    DibImage frame;
    ASSERT_EQ(1, Paint(frame, kWidth, kHeight, StillPicture));
    ASSERT_EQ(1, Deinterlace(frame, order.topFieldFirst));
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
      const bool secondField = !InFirstField(y, order.topFieldFirst);
      for (int x = 0; x < kWidth; ++x) {
        const bool rebuilt = secondField && OnSlantedLine(x, y);
        if (rebuilt && AtLineEnd(y))
          continue;
        const bool rim =
            secondField && !rebuilt && (OnSlantedLine(x - 1, y) || OnSlantedLine(x + 1, y));
        const Bgr expected = rebuilt ? StillColour(kLineLevel) : StillPicture(x, y);
        const int tolerance = rebuilt ? kNoise : rim ? 2 * kNoise : 0;
        const Bgr got = PixelAt(frame, x, y);
        if (!Near(got, expected, tolerance) && ++changed <= 5) {
          ADD_FAILURE() << "(" << x << ", " << y << ") became " << Describe(got) << ", not "
                        << Describe(expected);
        }
      }
    }
    EXPECT_EQ(0, changed);
  }
}

// Two fields woven into one frame while a bar moved: the first field shows it at firstX, the
// second at secondX, both over the lines from top to bottom (exclusive).
struct MovingBar {
  const char* name;
  int firstX;
  int secondX;
  int width;
  int top;
  int bottom;
  Bgr bar;
  Bgr ground;
};

const MovingBar kMovingBars[] = {
    {"far apart, full height", 10, 40, 8, 0, kHeight, {230, 235, 240}, {20, 30, 40}},
    {"overlapping, moved right", 30, 34, 8, 7, 31, {230, 235, 240}, {20, 30, 40}},
    {"overlapping, moved left", 30, 27, 6, 8, 40, {250, 250, 250}, {0, 0, 0}},
    {"dark on light", 60, 70, 5, 4, 44, {10, 10, 10}, {200, 190, 180}},
    // Equal in brightness, different in colour: luma alone would miss it.
    {"red on green", 20, 50, 8, 0, kHeight, {0, 0, 255}, {0, 130, 0}},
};

bool InBar(int x, int left, int width) {
  return x >= left && x < left + width;
}

Painter WovenBar(const MovingBar& bar, bool topFieldFirst) {
  return [bar, topFieldFirst](int x, int y) {
    const int left = InFirstField(y, topFieldFirst) ? bar.firstX : bar.secondX;
    return y >= bar.top && y < bar.bottom && InBar(x, left, bar.width) ? bar.bar : bar.ground;
  };
}

TEST(DeinterlacerTest, MovingBarShowsOnceAtFullBrightness) {
  for (const MovingBar& bar : kMovingBars) {
    for (const FieldOrder& order : kFieldOrders) {
      SCOPED_TRACE(std::string(bar.name) + ", " + order.name);
      DibImage frame;
      ASSERT_EQ(1, Paint(frame, kWidth, kHeight, WovenBar(bar, order.topFieldFirst)));
      ASSERT_EQ(1, Deinterlace(frame, order.topFieldFirst));
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y) {
        // The second field's line just outside the first field's bar may take either side.
        const bool barEnd = y == bar.top || y == bar.bottom - 1;
        if (barEnd && !InFirstField(y, order.topFieldFirst))
          continue;
        const bool inRows = y >= bar.top && y < bar.bottom;
        for (int x = 0; x < kWidth; ++x) {
          const Bgr expected = inRows && InBar(x, bar.firstX, bar.width) ? bar.bar : bar.ground;
          const Bgr got = PixelAt(frame, x, y);
          if (!(got == expected) && ++wrong <= 5) {
            ADD_FAILURE() << "(" << x << ", " << y << ") is " << Describe(got) << ", not "
                          << Describe(expected);
          }
        }
      }
      EXPECT_EQ(0, wrong);
    }
  }
}

TEST(DeinterlacerTest, LeavesWhatItCannotWorkOnAlone) {
  // One line has no second field to rebuild.
  DibImage line;
  ASSERT_EQ(1, Paint(line, 8, 1, [](int x, int) { return Bgr{x * 30, 0, 0}; }));
  EXPECT_EQ(1, Deinterlace(line, false));
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(x * 30, PixelAt(line, x, 0).blue);

  DibImage shallow;
  ASSERT_EQ(1, shallow.Create(4, 4, 24, nullptr));
  EXPECT_EQ(0, Deinterlace(shallow, true));
  DibImage empty;
  EXPECT_EQ(0, Deinterlace(empty, true));
}

}  // namespace
