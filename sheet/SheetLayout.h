#pragma once
#include <windows.h>

// What the user asked for and the movie's frame size, as the worker reads them.
struct SheetLayoutInput {
  int cellWidth = 0;
  int cellHeight = 0;
  bool sizeInPercent = false;  // cell size is a percentage of the frame, not pixels
  bool keepAspect = false;     // honoured in pixel mode only
  int columns = 0;
  int rows = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

// Where each cell goes: cells sit on a grid of box size, the frame drawn inside each box at
// drawn size and offset from the box's top-left corner.
struct SheetLayout {
  int boxWidth = 0;
  int boxHeight = 0;
  int drawnWidth = 0;
  int drawnHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
  int columns = 1;
  int rows = 1;
  int sheetWidth = 0;
  int sheetHeight = 0;  // the header's band included
  // A band across the top above the grid; 0 for none.
  int headerHeight = 0;
};

// The time window and the movie's seekable range, in 100-ns media time.
struct SamplingPlanInput {
  bool useTimeWindow = false;
  DWORD timeStart = 0;  // seconds (TimeStart)
  DWORD timeEnd = 0;    // seconds (TimeEnd); 0 runs to the latest moment
  LONGLONG earliest = 0;
  LONGLONG latest = 0;
  int cellCount = 1;
};

// Cell k is sampled at firstMoment + k * interval.
struct SamplingPlan {
  LONGLONG start = 0;
  LONGLONG end = 0;
  LONGLONG interval = 0;
  LONGLONG firstMoment = 0;
};

constexpr LONGLONG kMediaTimePerSecond = 10000000;

SheetLayout ComputeSheetLayout(const SheetLayoutInput& input);
// Whether the sheet as laid out can be made: its sides, counted in 64 bits, are those of the
// layout (no product wrapped), it has at least one pixel, and its cells can be counted in an int.
bool SheetCanBeMade(const SheetLayout& layout);
// Makes room for a header band `height` pixels high above the grid. False, with the layout as it
// was, when the sheet would grow too tall to be made.
bool AddHeader(SheetLayout& layout, int height);
// The largest side a JPEG file can have.
constexpr int kJpegMaxSide = 65500;
// Whether the sheet can be saved as JPEG.
bool FitsJpeg(const SheetLayout& layout);
// rows x columns; meaningful when SheetCanBeMade.
int CellCount(const SheetLayout& layout);
// Top-left corner of the frame drawn for cell k; cells run row by row from the top, left to right.
POINT CellPosition(const SheetLayout& layout, int cell);
SamplingPlan ComputeSamplingPlan(const SamplingPlanInput& input);
// With a cell every `everySeconds` seconds in place of a number of rows: the rows that hold one
// cell for every whole interval of the window from `start` to `end` (at least one cell, at least
// one row) in `columns` columns. Never more than fit an int sheet, which the layout then refuses.
int RowsForInterval(LONGLONG start, LONGLONG end, int everySeconds, int columns);
