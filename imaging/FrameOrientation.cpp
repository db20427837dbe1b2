#include "imaging/FrameOrientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/DibImage.h"

namespace {

constexpr int kPixelBytes = 4;
constexpr int kTurnsPerCircle = 4;
// Turned copies walk the source down its columns; 64 x 64 pixels of both pictures (32 KB)
// stay in the first-level cache while a tile is copied.
constexpr int kTileSide = 64;

int NormalTurns(int quarterTurns) {
  return (quarterTurns % kTurnsPerCircle + kTurnsPerCircle) % kTurnsPerCircle;
}

// Where the shown pixels are read from: the source address of the shown top-left pixel and the
// steps through the source, in bytes, for one shown pixel to the right and one shown row down.
struct ReadPlan {
  const BYTE* origin;
  ptrdiff_t across;
  ptrdiff_t down;
};

ReadPlan PlanReading(const DibImage& source, const FrameOrientation& orientation) {
  const int lastX = source.Width() - 1;
  const int lastY = source.Height() - 1;
  // The source point (in picture coordinates, y down from the top) of shown (0, 0), and its
  // moves for a shown step right (u) and down (v), undoing the turn first.
  int x0 = 0, y0 = 0, ux = 1, uy = 0, vx = 0, vy = 1;
  switch (NormalTurns(orientation.quarterTurns)) {
    case 1:
      y0 = lastY, ux = 0, uy = -1, vx = 1, vy = 0;
      break;
    case 2:
      x0 = lastX, y0 = lastY, ux = -1, vx = 0, vy = -1;
      break;
    case 3:
      x0 = lastX, ux = 0, uy = 1, vx = -1, vy = 0;
      break;
    default:
      break;
  }
  // ...then the mirror, which was applied first.
  if (orientation.mirrored)
    x0 = lastX - x0, ux = -ux, vx = -vx;
  const ptrdiff_t stride = source.Stride();
  return {source.PixelAddress(x0, y0), ux * kPixelBytes - uy * stride,
          vx * kPixelBytes - vy * stride};
}

BYTE* ShownRow(DibImage& dest, int y) {
  return dest.PixelAddress(0, y);
}

void CopyPixels(const BYTE* from, ptrdiff_t across, BYTE* to, int count) {
  if (across == kPixelBytes) {
    std::memcpy(to, from, static_cast<size_t>(count) * kPixelBytes);
    return;
  }
  for (int x = 0; x < count; ++x, from += across, to += kPixelBytes)
    std::memcpy(to, from, kPixelBytes);
}

void CopyShown(const ReadPlan& plan, DibImage& dest) {
  const int width = dest.Width();
  const int height = dest.Height();
  // Along source rows a shown row is one sweep; along columns it goes tile by tile.
  const bool alongRows = plan.across == kPixelBytes || plan.across == -kPixelBytes;
  const int tileSide = alongRows ? std::max(width, height) : kTileSide;
  for (int top = 0; top < height; top += tileSide) {
    const int bottom = std::min(height, top + tileSide);
    for (int left = 0; left < width; left += tileSide) {
      const int count = std::min(width - left, tileSide);
      for (int y = top; y < bottom; ++y) {
        const BYTE* from = plan.origin + y * plan.down + left * plan.across;
        CopyPixels(from, plan.across, ShownRow(dest, y) + left * kPixelBytes, count);
      }
    }
  }
}

}  // namespace

bool FrameOrientation::IsIdentity() const {
  return NormalTurns(quarterTurns) == 0 && !mirrored;
}

bool FrameOrientation::SwapsSides() const {
  return NormalTurns(quarterTurns) % 2 == 1;
}

bool OrientFrame(const DibImage& source, const FrameOrientation& orientation, DibImage& dest) {
  if (!source.Bits() || source.BytesPerPixel() != kPixelBytes)
    return false;
  if (&dest == &source) {
    if (orientation.IsIdentity())
      return true;
    DibImage shown;
    if (!OrientFrame(source, orientation, shown))
      return false;
    return OrientFrame(shown, FrameOrientation(), dest);
  }
  const bool swaps = orientation.SwapsSides();
  const int width = swaps ? source.Height() : source.Width();
  const int height = swaps ? source.Width() : source.Height();
  if (dest.Width() != width || dest.Height() != height || dest.BytesPerPixel() != kPixelBytes) {
    if (!dest.Create(width, height, kPixelBytes * 8, nullptr))
      return false;
  }
  CopyShown(PlanReading(source, orientation), dest);
  return true;
}

FrameOrientation OrientationFromDisplayMatrix(const int32_t matrix[9]) {
  FrameOrientation nearest;
  if (!matrix)
    return nearest;
  const int64_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
  if (a * d - b * c == 0)
    return nearest;
  // Each of the eight orientations as a matrix of the same form: the images of the stored
  // unit steps right (a, b) and down (c, d). All have the same length, so the nearest is the
  // one the given matrix has the largest product with.
  int64_t bestScore = 0;
  bool first = true;
  for (int mirrored = 0; mirrored < 2; ++mirrored) {
    int64_t right[2] = {mirrored ? -1 : 1, 0};
    int64_t down[2] = {0, 1};
    for (int turns = 0; turns < kTurnsPerCircle; ++turns) {
      const int64_t score = a * right[0] + b * right[1] + c * down[0] + d * down[1];
      if (first || score > bestScore) {
        bestScore = score;
        nearest.quarterTurns = turns;
        nearest.mirrored = mirrored != 0;
        first = false;
      }
      // A clockwise quarter turn on the screen, y pointing down: (p, q) -> (-q, p).
      const int64_t rightX = right[0];
      right[0] = -right[1], right[1] = rightX;
      const int64_t downX = down[0];
      down[0] = -down[1], down[1] = downX;
    }
  }
  return nearest;
}
