#include "imaging/HeaderPainter.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "sheet/HeaderText.h"
#include "tests/common/Bgr.h"

namespace {

constexpr Bgr kBand = {24, 24, 24};
// Letters are light (235) on the dark band; anti-aliased edges lie between.
constexpr int kLetterAbove = 150;
constexpr BYTE kUntouched = 0x77;
const char kLine[] = "movie.avi  1:23:45  1920 x 1080";

bool Light(const Bgr& pixel) {
  return pixel.blue > kLetterAbove && pixel.green > kLetterAbove && pixel.red > kLetterAbove;
}

// A sheet whose every byte is kUntouched.
bool MakeSheet(DibImage& sheet, int width, int height, int bitCount) {
  if (!sheet.Create(width, height, bitCount, nullptr))
    return false;
  std::memset(sheet.Bits(), kUntouched, static_cast<size_t>(sheet.Stride()) * height);
  return true;
}

// Before a set-up there is nothing to measure or paint with.
TEST(HeaderPainterTest, NothingBeforeASetUp) {
  const HeaderPainter painter;
  EXPECT_EQ(-1, painter.Measure(0, kLine));
  EXPECT_EQ(-1, painter.Measure(1, kLine));
  EXPECT_EQ(0, painter.Height(2));
  EXPECT_EQ(0, painter.Room());
  DibImage sheet;
  ASSERT_TRUE(MakeSheet(sheet, 200, 100, 32));
  EXPECT_FALSE(painter.Paint(sheet, {kLine}));
  EXPECT_EQ(kUntouched, sheet.Bits()[0]);
}

struct WidthCase {
  int narrower;
  int wider;
  bool sameLetters;  // both at the smallest or both at the largest letters
};

// The letters follow the sheet's width between a smallest and a largest size; the room is the
// width less a margin that grows with the letters; a line of the band is as tall as its letters.
TEST(HeaderPainterTest, LettersFollowTheSheetsWidthWithinBounds) {
  const WidthCase cases[] = {
      {200, 600, true},  // both below the smallest size
      {800, 1600, false},
      {1600, 2200, false},
      {3000, 6000, true},  // both above the largest
  };
  for (const WidthCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.narrower) + " and " + std::to_string(row.wider));
    HeaderPainter narrow;
    HeaderPainter wide;
    ASSERT_TRUE(narrow.SetUp(row.narrower));
    ASSERT_TRUE(wide.SetUp(row.wider));
    for (int line = 0; line < 2; ++line) {
      const int narrowWidth = narrow.Measure(line, kLine);
      const int wideWidth = wide.Measure(line, kLine);
      ASSERT_GT(narrowWidth, 0);
      if (row.sameLetters) {
        EXPECT_EQ(narrowWidth, wideWidth) << "line " << line;
      } else {
        EXPECT_LT(narrowWidth, wideWidth) << "line " << line;
      }
    }
    for (const HeaderPainter* painter : {&narrow, &wide}) {
      const int lineHeight = painter->Height(2) - painter->Height(1);
      const int margins = painter->Height(1) - lineHeight;
      const int width = painter == &narrow ? row.narrower : row.wider;
      EXPECT_GT(lineHeight, 0);
      EXPECT_GT(margins, 0);
      EXPECT_EQ(painter->Height(0), margins);
      // The two margins beside the text are those above and below it.
      EXPECT_EQ(width - margins, painter->Room()) << "width " << width;
    }
    if (row.sameLetters) {
      EXPECT_EQ(narrow.Height(3), wide.Height(3));
    } else {
      EXPECT_LT(narrow.Height(3), wide.Height(3));
    }
  }
}

TEST(HeaderPainterTest, TheFirstLineIsBold) {
  HeaderPainter painter;
  ASSERT_TRUE(painter.SetUp(1200));
  EXPECT_GT(painter.Measure(0, kLine), painter.Measure(1, kLine));
  EXPECT_EQ(painter.Measure(1, kLine), painter.Measure(2, kLine));
}

struct PaintCase {
  const char* label;
  int bitCount;
  int lineCount;
  int extraRows;  // of the sheet below the band; negative: the band does not fit
  bool painted;
};

// The band covers the top rows and nothing else, dark in its margins, with light letters on
// each of its lines; a sheet the band does not fit, or of fewer than 24 bits, is left as it was.
TEST(HeaderPainterTest, PaintsTheBandOverTheTopRowsOnly) {
  const PaintCase cases[] = {
      {"32-bit, one line", 32, 1, 40, true},  {"32-bit, three lines", 32, 3, 40, true},
      {"24-bit, two lines", 24, 2, 40, true}, {"exactly the band's height", 32, 2, 0, true},
      {"a row short", 32, 2, -1, false},      {"8-bit", 8, 1, 40, false},
  };
  constexpr int kWidth = 600;
  HeaderPainter painter;
  ASSERT_TRUE(painter.SetUp(kWidth));
  for (const PaintCase& row : cases) {
    SCOPED_TRACE(row.label);
    const std::vector<std::string> lines(row.lineCount, kLine);
    const int band = painter.Height(row.lineCount);
    const int lineHeight = painter.Height(2) - painter.Height(1);
    const int margin = (painter.Height(1) - lineHeight) / 2;
    const int height = band + row.extraRows;
    DibImage sheet;
    ASSERT_TRUE(MakeSheet(sheet, kWidth, height, row.bitCount));
    EXPECT_EQ(row.painted, painter.Paint(sheet, lines));
    if (!row.painted) {
      for (int y = 0; y < height; ++y) {
        const BYTE* pixel = sheet.PixelAddress(0, y);
        ASSERT_TRUE(pixel[0] == kUntouched && pixel[kWidth - 1] == kUntouched) << "row " << y;
      }
      continue;
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Bgr pixel = PixelAt(sheet, x, y);
        if (y >= band) {
          ASSERT_TRUE(pixel.blue == kUntouched && pixel.green == kUntouched &&
                      pixel.red == kUntouched)
              << "below the band at " << x << ", " << y;
        } else if (x < margin / 2 || y < margin / 2 || y >= band - margin / 2) {
          ASSERT_EQ(kBand, pixel) << "margin at " << x << ", " << y << ": " << Describe(pixel);
        }
      }
    }
    for (int line = 0; line < row.lineCount; ++line) {
      bool letters = false;
      for (int y = margin + line * lineHeight; y < margin + (line + 1) * lineHeight; ++y) {
        for (int x = 0; x < kWidth && !letters; ++x)
          letters = Light(PixelAt(sheet, x, y));
      }
      EXPECT_TRUE(letters) << "line " << line;
    }
  }
}

// Whatever a file name holds shows in the band: accents, symbols, Hangul, simplified Chinese
// and emoji are painted as letters, not as the missing glyph (what an unassigned character
// gives), on both the bold line and the others.
TEST(HeaderPainterTest, EveryCharacterOfANameShows) {
  constexpr int kWidth = 600;
  HeaderPainter painter;
  ASSERT_TRUE(painter.SetUp(kWidth));
  const auto band = [&](const char* text) {
    DibImage sheet;
    EXPECT_TRUE(MakeSheet(sheet, kWidth, painter.Height(2), 32));
    EXPECT_TRUE(painter.Paint(sheet, {text, text}));
    return std::string(reinterpret_cast<const char*>(sheet.Bits()),
                       static_cast<size_t>(sheet.Stride()) * sheet.Height());
  };
  const std::string missing = band("\u0378");
  const std::string empty = band("");
  for (const char* character : {"é", "♡", "한", "국", "简", "🎬", "Æ", "–", "“", "〜", "①"}) {
    SCOPED_TRACE(character);
    const std::string painted = band(character);
    EXPECT_NE(missing, painted);
    EXPECT_NE(empty, painted);
  }
}

// A long name of every kind of character is shortened by the painter's own measure and then
// painted within the room: the fallback runs are measured as they are drawn.
TEST(HeaderPainterTest, ANameShortenedByItsMeasureIsPaintedWithinTheRoom) {
  constexpr int kWidth = 400;
  HeaderPainter painter;
  ASSERT_TRUE(painter.SetUp(kWidth));
  std::string name;
  for (int repeat = 0; repeat < 6; ++repeat)
    name += "café ♡ 한국 中文简体 🎬 ";
  const int lineHeight = painter.Height(2) - painter.Height(1);
  const int margin = (painter.Height(1) - lineHeight) / 2;
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const std::string shortened = HeaderText::Shorten(
        name, painter.Room(), [&](const char* text) { return painter.Measure(line, text); });
    ASSERT_GT(shortened.size(), 3u);
    ASSERT_EQ("...", shortened.substr(shortened.size() - 3));
    std::vector<std::string> lines(2, "");
    lines[line] = shortened;
    DibImage sheet;
    ASSERT_TRUE(MakeSheet(sheet, kWidth, painter.Height(2), 32));
    ASSERT_TRUE(painter.Paint(sheet, lines));
    int rightmost = -1;
    for (int y = 0; y < sheet.Height(); ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Light(PixelAt(sheet, x, y)))
          rightmost = std::max(rightmost, x);
      }
    }
    EXPECT_GT(rightmost, margin + painter.Room() * 3 / 4);
    EXPECT_LT(rightmost, margin + painter.Room());
  }
}

}  // namespace
