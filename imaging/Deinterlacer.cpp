#include "imaging/Deinterlacer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/DibImage.h"

namespace {

constexpr int kPixelBytes = 4;
constexpr int kColourBytes = 3;  // blue, green, red; the fourth byte is not looked at
// How far a second-field level may stray outside its first-field neighbours' range and still
// count as still: noise and compression ripples stay below it, a moving edge does not.
constexpr int kMotionThreshold = 10;
// Where the neighbours differ (a horizontal edge), the line between them may stray further:
// noise on the near side carries it past the range, and interpolating would blur the edge.
// Combing shows where they agree. The allowance grows by a quarter of their difference.
constexpr int kEdgeAllowanceShift = 2;
// Beside a moving pixel, its soft rim: a smaller stray is enough there. Still pixels beside a
// thin line stay within their range and are kept.
constexpr int kRimThreshold = kMotionThreshold / 2;
// A slanted interpolation is taken only when its cost (absolute differences summed over three
// pixels and three channels) beats the vertical one by this much; flat areas stay vertical.
constexpr int kSlantMargin = 32;
// The slants looked at reach one pixel to each side; a slant's cost is read as four pixels from
// one left of it (the fourth left out), so the copied rows run past the picture by three.
constexpr int kPadPixels = 3;
constexpr int kVectorPixels = 4;  // SSE2: 16 bytes

// What FindMotion marks per pixel.
constexpr BYTE kStill = 0;
constexpr BYTE kMoving = 1;
constexpr BYTE kRim = 2;
constexpr BYTE kMaybeRim = 3;

// The working rows of one frame, allocated once for all its lines.
struct Scratch {
  int width = 0;
  std::unique_ptr<BYTE[]> above;    // first-field line above, edges repeated kPadPixels wide
  std::unique_ptr<BYTE[]> below;    // the same for the line below
  std::unique_ptr<BYTE[]> marks;    // what FindMotion found per pixel, with kStill either side
  std::unique_ptr<BYTE[]> outside;  // the missing neighbour of the picture's first or last line

  bool Allocate(int newWidth) {
    width = newWidth;
    const size_t paddedBytes = static_cast<size_t>(width + 2 * kPadPixels) * kPixelBytes;
    above.reset(new (std::nothrow) BYTE[paddedBytes]);
    below.reset(new (std::nothrow) BYTE[paddedBytes]);
    marks.reset(new (std::nothrow) BYTE[width + 2]());
    outside.reset(new (std::nothrow) BYTE[static_cast<size_t>(width) * kPixelBytes]);
    return above && below && marks && outside;
  }
};

BYTE* PictureLine(DibImage& frame, int y) {
  return frame.PixelAddress(0, y);
}

// The line beyond the picture's edge, carried on from the first field's two lines next to it
// (`next` and `beyond`, two lines further in), so a gradient running into the edge stays still.
const BYTE* LineOutside(const BYTE* next, const BYTE* beyond, int width, Scratch& scratch) {
  BYTE* outside = scratch.outside.get();
  if (!beyond) {
    std::memcpy(outside, next, static_cast<size_t>(width) * kPixelBytes);
    return outside;
  }
  for (int i = 0; i < width * kPixelBytes; ++i)
    outside[i] = static_cast<BYTE>(std::clamp(2 * next[i] - beyond[i], 0, 255));
  return outside;
}

// How far a pixel strays outside what its neighbours above and below span, beyond the allowance
// for an edge between them; the largest of blue, green and red.
int ExcessOverRange(const BYTE* above, const BYTE* below, const BYTE* own) {
  int excess = 0;
  for (int i = 0; i < kColourBytes; ++i) {
    const int low = std::min(above[i], below[i]);
    const int high = std::max(above[i], below[i]);
    const int allowance = (high - low) >> kEdgeAllowanceShift;
    excess = std::max({excess, low - own[i] - allowance, own[i] - high - allowance});
  }
  return excess;
}

BYTE MarkFor(int excess) {
  return excess > kMotionThreshold ? kMoving : excess > kRimThreshold ? kMaybeRim : kStill;
}

// MarkFor(ExcessOverRange(...)) for four pixels at once.
void MarkFour(const BYTE* above, const BYTE* below, const BYTE* own, BYTE* marks) {
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own));
  const __m128i low = _mm_min_epu8(a, b);
  const __m128i high = _mm_max_epu8(a, b);
  // A byte-wise shift: a 16-bit one with the bits carried in from the next byte cleared.
  const __m128i allowance =
      _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(high, low), kEdgeAllowanceShift),
                    _mm_set1_epi8(static_cast<char>(0xFF >> kEdgeAllowanceShift)));
  const __m128i stray = _mm_max_epu8(_mm_subs_epu8(low, c), _mm_subs_epu8(c, high));
  const __m128i excess = _mm_and_si128(_mm_subs_epu8(stray, allowance), colours);
  const __m128i zero = _mm_setzero_si128();
  const int still = _mm_movemask_ps(_mm_castsi128_ps(
      _mm_cmpeq_epi32(_mm_subs_epu8(excess, _mm_set1_epi8(kMotionThreshold)), zero)));
  const int underRim = _mm_movemask_ps(
      _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_subs_epu8(excess, _mm_set1_epi8(kRimThreshold)), zero)));
  for (int n = 0; n < kVectorPixels; ++n) {
    marks[n] = !(still >> n & 1) ? kMoving : !(underRim >> n & 1) ? kMaybeRim : kStill;
  }
}

// Marks the pixels of `line` that lie outside what `above` and `below` span by more than the
// threshold in any colour, and next to them those that stray by more than the rim threshold.
// Gives the count of the first.
int FindMotion(const BYTE* above, const BYTE* below, const BYTE* line, Scratch& scratch) {
  BYTE* marks = scratch.marks.get() + 1;
  const int width = scratch.width;
  int x = 0;
  for (; x + kVectorPixels <= width; x += kVectorPixels) {
    const int offset = x * kPixelBytes;
    MarkFour(above + offset, below + offset, line + offset, marks + x);
  }
  for (; x < width; ++x) {
    const int offset = x * kPixelBytes;
    marks[x] = MarkFor(ExcessOverRange(above + offset, below + offset, line + offset));
  }
  int found = 0;
  for (x = 0; x < width; ++x)
    found += marks[x] == kMoving;
  if (!found)
    return 0;
  for (x = 0; x < width; ++x) {
    if (marks[x] == kMaybeRim)
      marks[x] = marks[x - 1] == kMoving || marks[x + 1] == kMoving ? kRim : kStill;
  }
  return found;
}

void CopyPadded(const BYTE* line, int width, BYTE* padded) {
  std::memcpy(padded + kPadPixels * kPixelBytes, line, static_cast<size_t>(width) * kPixelBytes);
  for (int p = 0; p < kPadPixels; ++p) {
    std::memcpy(padded + p * kPixelBytes, line, kPixelBytes);
    std::memcpy(padded + (kPadPixels + width + p) * kPixelBytes, line + (width - 1) * kPixelBytes,
                kPixelBytes);
  }
}

// How far apart the pairs lie that a slant averages, over the three pixels centred on the one to
// rebuild: `above` and `below` point at the first pixel of the three in each line.
int SlantCost(const BYTE* above, const BYTE* below) {
  const __m128i threePixels = _mm_setr_epi32(0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0);
  const __m128i a =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above)), threePixels);
  const __m128i b =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below)), threePixels);
  const __m128i sums = _mm_sad_epu8(a, b);
  return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}

int DistanceToAverage(const BYTE* a, const BYTE* b, const BYTE* c) {
  int distance = 0;
  for (int i = 0; i < kColourBytes; ++i)
    distance += std::abs(a[i] + b[i] + 1 - 2 * c[i]);
  return distance;
}

// The slant the moving pixel at x is interpolated along: vertical unless a slant fits clearly
// better. When both slants do (a thin line crosses a textured ground, each slant following one
// of them), the one nearer the pixel's own colour is taken: both give the first field's colours,
// and this one keeps a still thin line whole.
int ChooseSlant(const Scratch& scratch, int x, const BYTE* own) {
  const BYTE* above = scratch.above.get() + (kPadPixels + x) * kPixelBytes;
  const BYTE* below = scratch.below.get() + (kPadPixels + x) * kPixelBytes;
  const int step = kPixelBytes;
  const int vertical = SlantCost(above - step, below - step);
  const bool leftFits = SlantCost(above - 2 * step, below) + kSlantMargin < vertical;
  const bool rightFits = SlantCost(above, below - 2 * step) + kSlantMargin < vertical;
  if (leftFits && rightFits) {
    const int viaLeft = DistanceToAverage(above - step, below + step, own);
    const int viaRight = DistanceToAverage(above + step, below - step, own);
    return viaLeft <= viaRight ? -1 : 1;
  }
  return leftFits ? -1 : rightFits ? 1 : 0;
}

void InterpolateMoving(BYTE* line, const Scratch& scratch) {
  const BYTE* marks = scratch.marks.get() + 1;
  for (int x = 0; x < scratch.width; ++x) {
    if (marks[x] != kMoving && marks[x] != kRim)
      continue;
    BYTE* pixel = line + x * kPixelBytes;
    const int slant = ChooseSlant(scratch, x, pixel);
    const BYTE* a = scratch.above.get() + (kPadPixels + x + slant) * kPixelBytes;
    const BYTE* b = scratch.below.get() + (kPadPixels + x - slant) * kPixelBytes;
    for (int i = 0; i < kColourBytes; ++i)
      pixel[i] = static_cast<BYTE>((a[i] + b[i] + 1) >> 1);
  }
}

}  // namespace

bool Deinterlace(DibImage& frame, bool topFieldFirst) {
  if (!frame.Bits() || frame.BytesPerPixel() != kPixelBytes)
    return false;
  const int width = frame.Width();
  const int height = frame.Height();
  if (height < 2)
    return true;
  Scratch scratch;
  if (!scratch.Allocate(width))
    return false;
  // Picture lines are counted from the top: the top field holds lines 0, 2, 4...
  const int firstSecondLine = topFieldFirst ? 1 : 0;
  for (int y = firstSecondLine; y < height; y += 2) {
    const BYTE* above = y > 0 ? PictureLine(frame, y - 1) : nullptr;
    const BYTE* below = y + 1 < height ? PictureLine(frame, y + 1) : nullptr;
    if (!above)
      above =
          LineOutside(below, y + 3 < height ? PictureLine(frame, y + 3) : nullptr, width, scratch);
    if (!below)
      below = LineOutside(above, y >= 3 ? PictureLine(frame, y - 3) : nullptr, width, scratch);
    BYTE* line = PictureLine(frame, y);
    if (!FindMotion(above, below, line, scratch))
      continue;
    CopyPadded(above, width, scratch.above.get());
    CopyPadded(below, width, scratch.below.get());
    InterpolateMoving(line, scratch);
  }
  return true;
}
