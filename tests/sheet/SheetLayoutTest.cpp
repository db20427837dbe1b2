/*
 * Checks the arithmetic that turns settings and a movie's frame size and time range into a sheet
 * of pictures. The layout tests cover the box size, the size and place of the drawn frame, the
 * sheet size and the refusal of sheets too large for an int. The sampling tests cover the part of
 * the movie used and the moment taken for each cell, and the last test covers the rows that follow
 * from a fixed interval. The functions are called with plain values and need no movie or window.
 * Most tests are tables whose rows are filled by position, so the field order of the input and
 * result structs matters.
 */
#include "sheet/SheetLayout.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Times are counted in 100-nanosecond units, ten million to the second.
constexpr LONGLONG kSecond = 10000000;
constexpr LONGLONG kMinute = 60 * kSecond;
// A cell size or count typed as 4294967295 reads back as -1.
constexpr int kTypedAsMaxUnsigned = -1;

// A 320x240 frame in a 100x100 box is drawn 100x75, and the 25 spare pixels give an offset of 12.
// In a 160x120 box a 352x240 frame gets the height 160 x 240 / 352 = 109; of the 11 spare rows 5
// go above and 6 below.
struct LayoutCase {
  const char* label;
  SheetLayoutInput input;
  SheetLayout expected;
};

// Inputs: cell w, h, percent, keep aspect, columns, rows, frame w, h.
// Expected: box w, h, drawn w, h, offset x, y, columns, rows, sheet w, h.
const LayoutCase kLayoutCases[] = {
    {"landscape frame, keep aspect: letterboxed",
     {100, 100, false, true, 3, 2, 320, 240},
     {100, 100, 100, 75, 0, 12, 3, 2, 300, 200}},
    {"portrait frame, keep aspect: pillarboxed",
     {100, 100, false, true, 3, 2, 240, 320},
     {100, 100, 75, 100, 12, 0, 3, 2, 300, 200}},
    {"fitted width equal to the box takes the second branch",
     {160, 120, false, true, 1, 1, 320, 240},
     {160, 120, 160, 120, 0, 0, 1, 1, 160, 120}},
    {"fitted sizes truncate, odd pixel goes to the bottom",
     {160, 120, false, true, 2, 2, 352, 240},
     {160, 120, 160, 109, 0, 5, 2, 2, 320, 240}},
    {"keep aspect off: the frame fills the box",
     {100, 100, false, false, 3, 2, 320, 240},
     {100, 100, 100, 100, 0, 0, 3, 2, 300, 200}},
    {"percent mode ignores keep aspect",
     {25, 50, true, true, 4, 3, 320, 240},
     {80, 120, 80, 120, 0, 0, 4, 3, 320, 360}},
    {"percent: product first, then truncating division",
     {33, 33, true, false, 2, 1, 320, 240},
     {105, 79, 105, 79, 0, 0, 2, 1, 210, 79}},
    {"percent of a negative reading truncates toward zero",
     {-33, 10, true, false, 1, 1, 320, 240},
     {-105, 24, -105, 24, 0, 0, 1, 1, -105, 24}},
    {"percent too small for a pixel gives an empty sheet",
     {1, 1, true, false, 5, 5, 99, 50},
     {0, 0, 0, 0, 0, 0, 5, 5, 0, 0}},
    {"columns and rows of 0 behave as 1",
     {100, 80, false, false, 0, 0, 320, 240},
     {100, 80, 100, 80, 0, 0, 1, 1, 100, 80}},
    {"negative columns and rows behave as 1",
     {100, 80, false, false, kTypedAsMaxUnsigned, kTypedAsMaxUnsigned, 320, 240},
     {100, 80, 100, 80, 0, 0, 1, 1, 100, 80}},
    {"zero frame size with keep aspect fills the box",
     {100, 80, false, true, 2, 2, 0, 0},
     {100, 80, 100, 80, 0, 0, 2, 2, 200, 160}},
    {"zero frame height alone with keep aspect fills the box",
     {100, 80, false, true, 1, 1, 320, 0},
     {100, 80, 100, 80, 0, 0, 1, 1, 100, 80}},
    {"zero frame width alone with keep aspect fills the box",
     {100, 80, false, true, 1, 1, 0, 240},
     {100, 80, 100, 80, 0, 0, 1, 1, 100, 80}},
};

// In percent mode the box is a share of the frame: 33 percent of 320x240 is 10560 / 100 = 105 by
// 7920 / 100 = 79. Dividing first would give 3 x 33 = 99 for the width. Negative values are cut
// toward zero, so -105.6 becomes -105.
TEST(SheetLayoutTest, ComputesBoxDrawnSizeOffsetsAndSheet) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.label);
    const SheetLayout got = ComputeSheetLayout(c.input);
    EXPECT_EQ(c.expected.boxWidth, got.boxWidth);
    EXPECT_EQ(c.expected.boxHeight, got.boxHeight);
    EXPECT_EQ(c.expected.drawnWidth, got.drawnWidth);
    EXPECT_EQ(c.expected.drawnHeight, got.drawnHeight);
    // Offsets are counted from the corner of the cell's box, not from the sheet's, and are 0 when
    // the frame fills the box.
    EXPECT_EQ(c.expected.offsetX, got.offsetX);
    EXPECT_EQ(c.expected.offsetY, got.offsetY);
    // The counts come back corrected: 0 or -1 in the input is returned as 1, so later code should
    // take columns and rows from the layout and not from the settings.
    EXPECT_EQ(c.expected.columns, got.columns);
    EXPECT_EQ(c.expected.rows, got.rows);
    // The sheet is columns x box width by rows x box height, with no gaps: 2 columns of 105 make
    // 210.
    EXPECT_EQ(c.expected.sheetWidth, got.sheetWidth);
    EXPECT_EQ(c.expected.sheetHeight, got.sheetHeight);
  }
}

// Sizes from a hand-edited settings file: products that would wrap a 32-bit int are refused
// rather than making a sheet of some other size.
TEST(SheetLayoutTest, RefusesSheetsWhoseSizeOrCellCountWraps) {
  // The largest int is 2147483647. 65535 x 32767 = 2147385345 stays below it. 65536 x 65537 would
  // wrap to 65536, which looks like a valid width, so testing for a positive result is not enough;
  // 70000 x 40000 would wrap to a negative number. 65536 x 65536 cells would wrap to 0.
  const struct {
    const char* label;
    SheetLayoutInput input;
    bool canBeMade;
  } cases[] = {
      {"an ordinary sheet", {320, 180, false, false, 4, 4, 1920, 1080}, true},
      {"the widest that fits", {65535, 1, false, false, 32767, 1, 320, 240}, true},
      {"width wraps to a small positive number",
       {65536, 10, false, false, 65537, 1, 320, 240},
       false},
      {"width wraps negative", {70000, 10, false, false, 40000, 1, 320, 240}, false},
      {"height wraps", {10, 70000, false, false, 1, 40000, 320, 240}, false},
      {"cells beyond an int with one-pixel boxes",
       {1, 1, false, false, 65536, 65536, 320, 240},
       false},
      {"an empty sheet", {1, 1, true, false, 5, 5, 99, 50}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SheetLayout layout = ComputeSheetLayout(c.input);
    // An empty sheet is refused as well: 1 percent of a 99x50 frame is 0 by 0 pixels.
    EXPECT_EQ(c.canBeMade, SheetCanBeMade(layout));
    if (c.canBeMade) {
      // The count is checked only for sheets that can be made. One factor is widened first, so the
      // expected product is computed in 64 bits.
      EXPECT_EQ(static_cast<int64_t>(layout.rows) * layout.columns, CellCount(layout));
    }
  }
}

TEST(SheetLayoutTest, PlacesCellsRowByRowInsideTheirBoxes) {
  const SheetLayout layout = ComputeSheetLayout({100, 100, false, true, 3, 2, 320, 240});
  // Cells are numbered from 0, left to right and then down. Cell 4 of 3 columns is in column 1 and
  // row 1, so it lies at x = 100 and y = 100 + 12 = 112, the 12 being the letterbox offset.
  const POINT expected[] = {{0, 12}, {100, 12}, {200, 12}, {0, 112}, {100, 112}, {200, 112}};
  for (int cell = 0; cell < 6; ++cell) {
    SCOPED_TRACE(testing::Message() << "cell " << cell);
    const POINT got = CellPosition(layout, cell);
    EXPECT_EQ(expected[cell].x, got.x);
    EXPECT_EQ(expected[cell].y, got.y);
    // Every drawn frame lies wholly inside the sheet.
    EXPECT_LE(got.x + layout.drawnWidth, layout.sheetWidth);
    // The lower row ends at 112 + 75 = 187 of 200.
    EXPECT_LE(got.y + layout.drawnHeight, layout.sheetHeight);
  }
}

// The window's start and end are whole seconds, while the range and the expected values are in
// 100-nanosecond units. A window end of 0 means up to the latest moment.
struct PlanCase {
  const char* label;
  SamplingPlanInput input;
  SamplingPlan expected;
};

// Inputs: window on, TimeStart, TimeEnd (seconds), earliest, latest, cell count.
// Expected: start, end, interval, first moment.
const PlanCase kPlanCases[] = {
    {"window off covers the seekable range",
     {false, 10, 20, 0, kMinute, 6},
     {0, kMinute, 100000000, 50000000}},
    {"window off keeps a non-zero earliest",
     {false, 0, 0, 20 * kSecond, 80 * kSecond, 6},
     {20 * kSecond, 80 * kSecond, 100000000, 250000000}},
    {"TimeEnd 0 runs to the latest moment",
     {true, 10, 0, 0, kMinute, 6},
     {100000000, kMinute, 83333333, 141666666}},
    {"TimeStart beyond the latest moment starts at the earliest",
     {true, 100, 0, 0, kMinute, 6},
     {0, kMinute, 100000000, 50000000}},
    {"TimeStart exactly at the latest moment stays there",
     {true, 60, 0, 0, kMinute, 6},
     {kMinute, kMinute, 0, kMinute}},
    {"TimeStart exactly at the earliest moment stays there",
     {true, 20, 0, 20 * kSecond, kMinute, 4},
     {20 * kSecond, kMinute, 100000000, 250000000}},
    {"TimeStart before the earliest moment starts at the earliest",
     {true, 10, 0, 20 * kSecond, kMinute, 4},
     {20 * kSecond, kMinute, 100000000, 250000000}},
    {"TimeStart after a non-zero TimeEnd ends at the latest",
     {true, 40, 20, 0, kMinute, 6},
     {40 * kSecond, kMinute, 33333333, 416666666}},
    {"TimeEnd beyond the latest moment ends at the latest",
     {true, 10, 100, 0, kMinute, 5},
     {10 * kSecond, kMinute, 100000000, 150000000}},
    {"TimeEnd before the earliest is raised, then found before the start",
     {true, 40, 10, 30 * kSecond, kMinute, 2},
     {40 * kSecond, kMinute, 100000000, 450000000}},
    {"TimeEnd before the earliest is raised to the earliest",
     {true, 0, 10, 30 * kSecond, kMinute, 2},
     {30 * kSecond, 30 * kSecond, 0, 30 * kSecond}},
    {"TimeStart equal to TimeEnd samples one moment",
     {true, 30, 30, 0, kMinute, 6},
     {30 * kSecond, 30 * kSecond, 0, 30 * kSecond}},
    {"latest equal to earliest samples one moment",
     {false, 0, 0, 5 * kSecond, 5 * kSecond, 6},
     {5 * kSecond, 5 * kSecond, 0, 5 * kSecond}},
    {"window shorter than the cell count gives interval 0", {false, 0, 0, 0, 5, 6}, {0, 5, 0, 0}},
    {"seconds widen to 64 bits before the multiplication",
     {true, 500, 0, 0, 1000 * kSecond, 4},
     {500 * kSecond, 1000 * kSecond, 1250000000, 5625000000}},
    {"seconds are unsigned: TimeEnd 4294967295 is beyond the latest",
     {true, 0, 0xFFFFFFFFu, 0, kMinute, 6},
     {0, kMinute, 100000000, 50000000}},
    {"a reversed range divides toward zero", {false, 0, 0, 10, 3, 1}, {10, 3, -7, 7}},
    {"a cell count of 0 (overflowed grid) never divides by zero",
     {false, 0, 0, 0, kMinute, 0},
     {0, kMinute, kMinute, 300000000}},
};

// The end is first brought into the seekable range, and only then compared with the start. With
// start 40 s, end 10 s and a range of 30 to 60 s, the end is raised to 30 s, found to lie before
// the start and moved to 60 s. Two cells then give an interval of 10 s and a first moment of 45 s.
TEST(SamplingPlanTest, ClampsTheWindowAndSplitsItIntoCells) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE(c.label);
    const SamplingPlan got = ComputeSamplingPlan(c.input);
    EXPECT_EQ(c.expected.start, got.start);
    EXPECT_EQ(c.expected.end, got.end);
    // The length divided by the cell count, cut to a whole number: 500000000 / 6 = 83333333. It is
    // 0 when the window has fewer units than cells, and a cell count of 0 divides as 1.
    EXPECT_EQ(c.expected.interval, got.interval);
    // The start plus half the interval, also cut toward zero: in the reversed range -7 / 2 is -3,
    // and 10 - 3 = 7.
    EXPECT_EQ(c.expected.firstMoment, got.firstMoment);
  }
}

TEST(SamplingPlanTest, MomentsSitInTheMiddleOfEachSlice) {
  struct MomentCase {
    const char* label;
    SamplingPlanInput input;
    // One entry per cell, so the list must be as long as the cell count in the input.
    std::vector<LONGLONG> moments;
  };
  const MomentCase cases[] = {
      {"whole movie",
       {false, 0, 0, 0, kMinute, 6},
       {5 * kSecond, 15 * kSecond, 25 * kSecond, 35 * kSecond, 45 * kSecond, 55 * kSecond}},
      {"from 10 s to the end",
       {true, 10, 0, 0, kMinute, 6},
       {141666666, 224999999, 308333332, 391666665, 474999998, 558333331}},
  };
  for (const MomentCase& c : cases) {
    SCOPED_TRACE(c.label);
    const SamplingPlan plan = ComputeSamplingPlan(c.input);
    LONGLONG moment = plan.firstMoment;
    for (LONGLONG expected : c.moments) {
      EXPECT_EQ(expected, moment);
      // Adding the cut interval again and again falls slightly behind the exact middle: the sixth
      // moment is 141666666 + 5 x 83333333 = 558333331, where the exact value is about 558333333.
      // The error goes toward the start, so it cannot carry a moment beyond the end.
      moment += plan.interval;
    }
  }
}

// A cell every N seconds: one cell for every whole interval of the window, in the columns set,
// the last row filled out; at least one row, however short the window; a window too long for
// an int sheet gives rows the layout then refuses, not a wrapped count.
TEST(IntervalRowsTest, RowsFollowFromTheWindowTheIntervalAndTheColumns) {
  struct Case {
    const char* label;
    LONGLONG start;
    LONGLONG end;
    int everySeconds;
    int columns;
    int rows;
  };
  // Intervals are counted whole, but rows are rounded up: 10 s at 2 s gives 5 cells, which need 2
  // rows of 3. The 9.9 s row tells the two steps apart, as 4 cells fill 2 rows of 2 while a fifth
  // would need a third row. An interval of 0 must give one row without a division.
  const Case cases[] = {
      {"2 h film, a cell a minute, 10 columns", 0, 120 * kMinute, 60, 10, 12},
      {"5 min clip, a cell a minute, 10 columns: one row", 0, 5 * kMinute, 60, 10, 1},
      {"10 s, every 2 s, 3 columns: 5 cells in 2 rows", 0, 10 * kSecond, 2, 3, 2},
      {"9.9 s, every 2 s: 4 whole intervals", 0, 99 * kSecond / 10, 2, 2, 2},
      {"a window from 1:00 to 3:00, every 30 s, 4 columns", kMinute, 3 * kMinute, 30, 4, 1},
      {"a window from 1:00 to 3:00, every 10 s, 4 columns", kMinute, 3 * kMinute, 10, 4, 3},
      {"shorter than one interval: one cell", 0, 3 * kSecond, 60, 5, 1},
      {"an empty window: one cell", kMinute, kMinute, 10, 5, 1},
      {"one column", 0, 100 * kSecond, 10, 1, 10},
      {"a day at a cell a second in one column: rows as counted", 0, 24 * 60 * kMinute, 1, 1,
       86400},
      {"no interval: the rows stay one", 0, kMinute, 0, 5, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.rows, RowsForInterval(row.start, row.end, row.everySeconds, row.columns));
  }
  // A window of the longest time there is at a cell a second: no wrap, the most an int holds.
  EXPECT_EQ(INT_MAX, RowsForInterval(0, LLONG_MAX, 1, 1));
}

}  // namespace
