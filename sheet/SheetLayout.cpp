/*
 * Turns the user's grid, cell size and time window into pixel positions and sampling moments, by
 * arithmetic alone and with no state kept between calls. ComputeSheetLayout builds the layout with
 * products that may wrap; AddHeader may then grow it, and SheetCanBeMade recounts the sides in 64
 * bits to catch a side that wrapped. CellPosition reads the header's height, so the header has to
 * be added before cells are placed. The sampling half stands apart: ComputeSamplingPlan spreads
 * the cells over a window, and RowsForInterval derives a row count from a spacing in seconds.
 */
#include "sheet/SheetLayout.h"

#include <algorithm>
#include <climits>

#include <cstdint>

namespace {

constexpr int kPercent = 100;

// 32-bit arithmetic that wraps as the machine's does, instead of being undefined on overflow.
int Multiply32(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int Subtract32(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int AtLeastOne(int value) {
  return value < 1 ? 1 : value;
}

}  // namespace

SheetLayout ComputeSheetLayout(const SheetLayoutInput& input) {
  int boxWidth = input.cellWidth;
  int boxHeight = input.cellHeight;
  if (input.sizeInPercent) {
    // Multiplied before divided, so the fraction is lost only once: 50 percent of a 1921-pixel
    // frame gives 960.
    boxWidth = Multiply32(boxWidth, input.frameWidth) / kPercent;
    boxHeight = Multiply32(boxHeight, input.frameHeight) / kPercent;
  }

  SheetLayout layout;
  layout.boxWidth = layout.drawnWidth = boxWidth;
  layout.boxHeight = layout.drawnHeight = boxHeight;
  // Without a usable frame size there is no aspect to keep: the frame fills its box.
  const bool frameKnown = input.frameWidth > 0 && input.frameHeight > 0;
  if (!input.sizeInPercent && input.keepAspect && frameKnown) {
    const int fittedWidth = Multiply32(boxHeight, input.frameWidth) / input.frameHeight;
    const int fittedHeight = Multiply32(boxWidth, input.frameHeight) / input.frameWidth;
    // The side that would overflow the box is the one left at full size. A 400x300 frame in a
    // 200x200 box would need a width of 266, so the width stays 200, the height becomes 150 and
    // offsetY 25 centres it.
    if (fittedWidth < boxWidth) {
      layout.drawnWidth = fittedWidth;
      layout.offsetX = Subtract32(boxWidth, fittedWidth) / 2;
    } else {
      layout.drawnHeight = fittedHeight;
      layout.offsetY = Subtract32(boxHeight, fittedHeight) / 2;
    }
  }

  layout.columns = AtLeastOne(input.columns);
  layout.rows = AtLeastOne(input.rows);
  layout.sheetWidth = Multiply32(layout.columns, boxWidth);
  layout.sheetHeight = Multiply32(layout.rows, boxHeight);
  return layout;
}

bool SheetCanBeMade(const SheetLayout& layout) {
  // A wrapped side differs from its 64-bit count: 65536 columns of 65536 pixels give 0 in the
  // layout but 4294967296 here.
  const int64_t width = static_cast<int64_t>(layout.columns) * layout.boxWidth;
  const int64_t height = static_cast<int64_t>(layout.rows) * layout.boxHeight + layout.headerHeight;
  const int64_t cells = static_cast<int64_t>(layout.columns) * layout.rows;
  return width == layout.sheetWidth && height == layout.sheetHeight && width >= 1 && height >= 1 &&
         cells <= INT32_MAX;
}

bool AddHeader(SheetLayout& layout, int height) {
  const int64_t grown = static_cast<int64_t>(layout.sheetHeight) + height;
  // Checked before either field is written, so a refusal leaves the layout untouched. Accepted
  // heights add up over repeated calls.
  if (height < 0 || grown > INT32_MAX)
    return false;
  layout.headerHeight += height;
  layout.sheetHeight = static_cast<int>(grown);
  return true;
}

bool FitsJpeg(const SheetLayout& layout) {
  return layout.sheetWidth <= kJpegMaxSide && layout.sheetHeight <= kJpegMaxSide;
}

int CellCount(const SheetLayout& layout) {
  return Multiply32(layout.rows, layout.columns);
}

POINT CellPosition(const SheetLayout& layout, int cell) {
  const int columns = AtLeastOne(layout.columns);
  // With 4 columns, cell 5 lands in column 1 of row 1, both counted from 0.
  const int column = cell % columns;
  const int row = cell / columns;
  POINT position;
  position.x = Multiply32(column, layout.boxWidth) + layout.offsetX;
  position.y = Multiply32(row, layout.boxHeight) + layout.offsetY + layout.headerHeight;
  return position;
}

SamplingPlan ComputeSamplingPlan(const SamplingPlanInput& input) {
  SamplingPlan plan;
  if (!input.useTimeWindow) {
    plan.start = input.earliest;
    plan.end = input.latest;
  } else {
    plan.start = static_cast<LONGLONG>(input.timeStart) * kMediaTimePerSecond;
    plan.end = static_cast<LONGLONG>(input.timeEnd) * kMediaTimePerSecond;
    if (plan.end == 0)
      plan.end = input.latest;
    if (plan.start < input.earliest || plan.start > input.latest)
      plan.start = input.earliest;
    if (plan.end < input.earliest)
      plan.end = input.earliest;
    if (plan.end > input.latest)
      plan.end = input.latest;
    // Comes last, once both ends lie in the seekable range: a window from 60 s to 30 s in a 100 s
    // movie is read as 60 s to 100 s.
    if (plan.end < plan.start)
      plan.end = input.latest;
  }

  // rows x columns is at least 1 unless the product overflowed; never divide by it then.
  const LONGLONG cellCount = input.cellCount < 1 ? 1 : input.cellCount;
  plan.interval = (plan.end - plan.start) / cellCount;
  // Half an interval in, so each cell shows the middle of its share: 4 cells over 100 s fall at
  // 12.5, 37.5, 62.5 and 87.5 s.
  plan.firstMoment = plan.start + plan.interval / 2;
  return plan;
}

int RowsForInterval(LONGLONG start, LONGLONG end, int everySeconds, int columns) {
  if (everySeconds <= 0 || columns <= 0)
    return 1;
  const LONGLONG window = end > start ? end - start : 0;
  // Only whole intervals count, while a partly filled row still gets its place: 95 s with a cell
  // every 10 s makes 9 cells, which take 3 rows of 4 columns.
  const LONGLONG cells = std::max<LONGLONG>(1, window / (everySeconds * kMediaTimePerSecond));
  const LONGLONG rows = (cells + columns - 1) / columns;
  return static_cast<int>(std::min<LONGLONG>(rows, INT_MAX));
}
