#include "imaging/BlankFrame.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "imaging/DibImage.h"

namespace {

// 64 x 36 points: every 30th pixel of a 1080p frame, enough for a logo to stay a few points.
constexpr int kGridColumns = 64;
constexpr int kGridRows = 36;
constexpr int kMaxSamples = kGridColumns * kGridRows;
constexpr int kChannels = 3;
constexpr int kLevels = 256;
// Within 12 levels (of 255) in every channel counts as the same colour: well above the noise of a
// decoded black (a few levels), below the steps of a faint picture.
constexpr int kTolerance = 12;
// At least 97% of the points close to it: up to 3% may be a logo, a subtitle or dust.
constexpr int kBlankPerMille = 970;
constexpr int kPerMille = 1000;

constexpr int kJitterSteps = 16;

// A point inside the n-th of `count` equal strips of `length` pixels, at a step of the strip
// that `scatter` picks: points on a regular grid would all fall on the same phase of stripes
// or checks whose period is the grid's, and see one colour.
int GridPosition(int n, int count, int length, unsigned scatter) {
  const long long start = static_cast<long long>(n) * length / count;
  const long long end = static_cast<long long>(n + 1) * length / count;
  return static_cast<int>(start + (end - start) * (scatter % kJitterSteps) / kJitterSteps);
}

// A fixed scatter for each point, the same for every frame.
unsigned Scatter(int row, int column) {
  unsigned hash =
      static_cast<unsigned>(row) * 73856093u ^ static_cast<unsigned>(column) * 19349663u;
  hash ^= hash >> 13;
  return hash * 0x5BD1E995u;
}

// The middle level of a channel's counts.
int Median(const int (&counts)[kLevels], int total) {
  int seen = 0;
  for (int level = 0; level < kLevels; ++level) {
    seen += counts[level];
    if (2 * seen > total)
      return level;
  }
  return kLevels - 1;
}

}  // namespace

bool BlankFrame::IsBlank(const DibImage& frame) {
  const int bytesPerPixel = frame.BytesPerPixel();
  if (!frame.Bits() || bytesPerPixel < kChannels)
    return false;
  const int columns = std::min(kGridColumns, frame.Width());
  const int rows = std::min(kGridRows, frame.Height());
  const int total = columns * rows;

  BYTE samples[kMaxSamples][kChannels];
  int counts[kChannels][kLevels] = {};
  int taken = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column, ++taken) {
      const unsigned scatter = Scatter(row, column);
      const int x = GridPosition(column, columns, frame.Width(), scatter >> 28);
      const int y = GridPosition(row, rows, frame.Height(), scatter >> 24);
      const BYTE* pixel = frame.PixelAddress(x, y);
      for (int channel = 0; channel < kChannels; ++channel) {
        samples[taken][channel] = pixel[channel];
        ++counts[channel][pixel[channel]];
      }
    }
  }

  // The median of each channel is the typical colour: the logo or text, however bright, does
  // not pull it away from the background as a mean would.
  int typical[kChannels];
  for (int channel = 0; channel < kChannels; ++channel)
    typical[channel] = Median(counts[channel], total);
  int close = 0;
  for (int n = 0; n < total; ++n) {
    bool isClose = true;
    for (int channel = 0; channel < kChannels; ++channel)
      isClose = isClose && std::abs(samples[n][channel] - typical[channel]) <= kTolerance;
    close += isClose;
  }
  return static_cast<long long>(close) * kPerMille >=
         static_cast<long long>(kBlankPerMille) * total;
}
