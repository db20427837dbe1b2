/*
 * Checks how DisplayFacts turns raw stream fields into a colour matrix, a range, a peak brightness
 * and a shown size. Each test starts from a helper that sets only the stored size, so the other
 * fields keep their defaults until the test assigns them. Two tests change one object step by step
 * and ask again after each change, so the answers must follow the current fields.
 */
#include "imaging/DisplayFacts.h"

#include <string>

#include "gtest/gtest.h"

namespace {

DisplayFacts Stored(LONG width, LONG height) {
  DisplayFacts facts;
  facts.stored = {width, height};
  return facts;
}

// What the stream leaves unsaid is filled in as players do: BT.709 for HD by either side.
TEST(DisplayFactsTest, UnnamedMatrixFollowsThePictureSize) {
  struct MatrixCase {
    SIZE stored;
    ColourMatrix named;
    ColourMatrix expected;
  };
  // The rows close in on the size limits: 1280x544 counts as HD by width alone and 1024x578 by
  // height alone, while 1024x576 reaches neither limit. A named matrix wins over the size, but
  // kOther falls back to the guess, giving BT.601 at 640x480.
  const MatrixCase cases[] = {
      {{1920, 1080}, ColourMatrix::kUnspecified, ColourMatrix::kBt709},
      {{1280, 720}, ColourMatrix::kUnspecified, ColourMatrix::kBt709},
      {{1280, 544}, ColourMatrix::kUnspecified, ColourMatrix::kBt709},  // cinemascope HD
      {{1024, 578}, ColourMatrix::kUnspecified, ColourMatrix::kBt709},
      {{720, 576}, ColourMatrix::kUnspecified, ColourMatrix::kBt601},
      {{1024, 576}, ColourMatrix::kUnspecified, ColourMatrix::kBt601},
      {{320, 240}, ColourMatrix::kUnspecified, ColourMatrix::kBt601},
      {{320, 240}, ColourMatrix::kBt709, ColourMatrix::kBt709},
      {{1920, 1080}, ColourMatrix::kBt601, ColourMatrix::kBt601},
      {{3840, 2160}, ColourMatrix::kBt2020, ColourMatrix::kBt2020},
      {{640, 480}, ColourMatrix::kOther, ColourMatrix::kBt601},
  };
  for (const MatrixCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.stored.cx) + "x" + std::to_string(row.stored.cy));
    DisplayFacts facts = Stored(row.stored.cx, row.stored.cy);
    facts.matrix = row.named;
    EXPECT_EQ(row.expected, facts.EffectiveMatrix());
  }
}

TEST(DisplayFactsTest, RangeIsLimitedUnlessTheStreamSaysFull) {
  DisplayFacts facts = Stored(1920, 1080);
  // The range is still at its default here, which must count as limited.
  EXPECT_FALSE(facts.FullRange());
  facts.range = ColourRange::kLimited;
  EXPECT_FALSE(facts.FullRange());
  facts.range = ColourRange::kFull;
  EXPECT_TRUE(facts.FullRange());
}

TEST(DisplayFactsTest, PeakComesFromTheLightLevelThenTheMasteringDisplay) {
  DisplayFacts facts = Stored(3840, 2160);
  facts.transfer = ColourTransfer::kPq;
  // With no brightness figure set, a PQ picture is taken to peak at 1000 nits.
  EXPECT_DOUBLE_EQ(1000.0, facts.PeakNits());
  facts.masteringPeakNits = 4000;
  EXPECT_DOUBLE_EQ(4000.0, facts.PeakNits());
  // 1200 replaces the larger 4000, so the light level takes precedence; the higher figure does not
  // win.
  facts.maxContentLightNits = 1200;
  EXPECT_DOUBLE_EQ(1200.0, facts.PeakNits());
  EXPECT_TRUE(facts.IsHdr());
  // Both brightness figures stay set, showing that HDR depends on the transfer and not on the
  // peak.
  facts.transfer = ColourTransfer::kSdr;
  EXPECT_FALSE(facts.IsHdr());
}

// The shown size widens the stored width by the pixel shape and keeps the height; a quarter or
// three-quarter turn trades the sides.
TEST(DisplayFactsTest, ShownSizeTakesThePixelShapeAndTheTurn) {
  struct ShapeCase {
    const char* name;
    SIZE stored;
    int num;
    int den;
    int quarterTurns;
    SIZE shown;
    // True when a usable non-square pixel shape applies, even one that narrows the picture; a turn
    // alone leaves it false.
    bool anamorphic;
  };
  // Fractions are dropped: 720 * 32 / 27 = 853.33 gives 853. The shape is applied before the turn:
  // 1440 * 4 / 3 = 1920, then the sides swap to 1080x1920. Shapes 0:1 and 1000:1 count as square.
  const ShapeCase cases[] = {
      {"square", {1920, 1080}, 1, 1, 0, {1920, 1080}, false},
      {"unknown shape", {640, 480}, 0, 1, 0, {640, 480}, false},
      {"HD broadcast 4:3 pixels", {1440, 1080}, 4, 3, 0, {1920, 1080}, true},
      {"PAL DVD 16:9", {720, 576}, 64, 45, 0, {1024, 576}, true},
      {"NTSC DVD 16:9", {720, 480}, 32, 27, 0, {853, 480}, true},
      {"NTSC DVD 4:3", {720, 480}, 8, 9, 0, {640, 480}, true},
      {"damaged shape ignored", {640, 480}, 1000, 1, 0, {640, 480}, false},
      {"phone portrait", {1920, 1080}, 1, 1, 1, {1080, 1920}, false},
      {"upside down", {1920, 1080}, 1, 1, 2, {1920, 1080}, false},
      {"three quarters", {320, 180}, 1, 1, 3, {180, 320}, false},
      {"anamorphic and turned", {1440, 1080}, 4, 3, 1, {1080, 1920}, true},
  };
  for (const ShapeCase& row : cases) {
    SCOPED_TRACE(row.name);
    DisplayFacts facts = Stored(row.stored.cx, row.stored.cy);
    facts.sampleAspectNum = row.num;
    facts.sampleAspectDen = row.den;
    facts.orientation.quarterTurns = row.quarterTurns;
    const SIZE shown = facts.ShownSize();
    EXPECT_EQ(row.shown.cx, shown.cx);
    EXPECT_EQ(row.shown.cy, shown.cy);
    EXPECT_EQ(row.anamorphic, facts.Anamorphic());
  }
}

}  // namespace
