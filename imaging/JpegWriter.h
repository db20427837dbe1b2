#pragma once
#include <windows.h>

constexpr int kJpegBytesPerPixel = 3;

// Rows of 3-byte pixels (blue, green, red) to be written as a JPEG file: the top row first,
// each following row `stride` bytes lower in memory.
struct JpegRows {
  int width;
  int height;
  const BYTE* topRow;
  int stride;
};

// Writes the rows at `quality` (the library holds it to 1 ... 100), progressive when non-zero.
// True on success; a file that was opened but not completely written is deleted.
bool WriteJpeg(const char* path, const JpegRows& rows, int quality, int progressive);
