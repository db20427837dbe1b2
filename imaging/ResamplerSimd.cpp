#include "imaging/ResamplerSimd.h"

#include <emmintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "imaging/DibImage.h"
#include "imaging/ResampleFixedPoint.h"
#include "imaging/ResampleTable.h"

// The plain passes sum weight x byte products in 32-bit integers. These passes form the very same
// products exactly with pmaddwd (16 x 16 -> 32 bits) and add them in 32-bit lanes; as no sum
// leaves the 32-bit range, the order of the additions cannot change a result.
//
// Narrow weights (all within 16 bits) go straight into pmaddwd. Wide weights (65536 and a little
// beyond, met when enlarging or reducing slightly) are split as w = hi x 128 + lo with
// 0 <= lo < 128; the sums of hi x p and of lo x p are kept apart and joined at the end as
// (sum hi x p) x 128 + sum lo x p, which is the sum of w x p.
//
// Horizontal pass: each source row is split into three 16-bit planes (blue, green, red) with the
// edge pixels repeated past both ends, so the taps of every output, clamped ones included, are
// neighbours in the planes: an output is three dot products, eight taps per pmaddwd.
// Vertical pass: every byte of a row is filtered alike, so 16 bytes go at a time, the bytes of
// two tap rows interleaved into each pmaddwd.

namespace {

constexpr int kChannels = 3;
constexpr int kFrameBytesPerPixel = 4;
constexpr int kVectorWords = 8;
constexpr int kVectorBytes = 16;
constexpr int kWideShift = 7;
constexpr int32_t kWideLowMask = (1 << kWideShift) - 1;
constexpr int32_t kWideLimit = INT16_MAX << kWideShift;
constexpr int kByteMask = 0xFF;
constexpr int64_t kMaxByte = 255;

enum class WeightForm { kNarrow, kWide, kTooLarge };

// A vector held in an array (a bare __m128i loses its attributes as a template argument).
struct WeightVector {
  __m128i value;
};

WeightForm ClassifyWeights(const ResampleTable& table) {
  WeightForm form = WeightForm::kNarrow;
  for (int i = 0; i < table.TargetSize(); ++i) {
    const int32_t* weights = table.Weights(i);
    // Bounds every partial sum of either form, the high part's x 128 included.
    int64_t reach = 0;
    for (int j = 0; j < table.TapCount(); ++j) {
      const int32_t weight = weights[j];
      if (weight < -kWideLimit || weight > kWideLimit)
        return WeightForm::kTooLarge;
      if (weight < INT16_MIN || weight > INT16_MAX)
        form = WeightForm::kWide;
      reach += (std::abs(int64_t{weight}) + kWideLowMask + 1) * kMaxByte;
    }
    if (reach > INT32_MAX - kRoundingHalf)
      return WeightForm::kTooLarge;
  }
  return form;
}

int16_t WideHigh(int32_t weight) {
  return static_cast<int16_t>(weight >> kWideShift);
}

int16_t WideLow(int32_t weight) {
  return static_cast<int16_t>(weight & kWideLowMask);
}

inline __m128i RoundShift(__m128i acc) {
  return _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kRoundingHalf)), kFixedShift);
}

inline __m128i Load(const int16_t* words) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

// The horizontal taps rearranged: per output, where its first tap lies in the padded planes and
// its weights as vectors of eight (wide: a vector of high parts, then one of low parts).
class HorizontalTaps {
 public:
  bool Build(const ResampleTable& table, int sourceWidth, WeightForm weightForm);

  bool Narrow() const { return form == WeightForm::kNarrow; }
  int Vectors() const { return vectors; }
  int LeftMargin() const { return leftMargin; }
  int PlaneLength() const { return planeLength; }
  ptrdiff_t Start(int i) const { return starts[i]; }
  const WeightVector* Weights(int i) const {
    return weights.get() + static_cast<size_t>(i) * weightStride;
  }

 private:
  WeightForm form = WeightForm::kNarrow;
  int vectors = 0;
  int weightStride = 0;
  int leftMargin = 0;
  int planeLength = 0;
  std::unique_ptr<ptrdiff_t[]> starts;
  std::unique_ptr<WeightVector[]> weights;
};

bool HorizontalTaps::Build(const ResampleTable& table, int sourceWidth, WeightForm weightForm) {
  form = weightForm;
  const int taps = table.TapCount();
  const int outputs = table.TargetSize();
  vectors = (taps + kVectorWords - 1) / kVectorWords;
  const int paddedTaps = vectors * kVectorWords;
  weightStride = Narrow() ? vectors : 2 * vectors;

  // The planes must hold every position a tap reads, padding taps included.
  int64_t lowest = 0;
  int64_t beyond = sourceWidth;
  for (int i = 0; i < outputs; ++i) {
    const int64_t first = table.First(i);
    const int32_t* indices = table.Indices(i);
    for (int j = 0; j < taps; ++j) {
      const int64_t p = first + j;
      const int64_t clamped = p < 0 ? 0 : p >= sourceWidth ? sourceWidth - 1 : p;
      if (indices[j] != clamped)
        return 0;  // not a table of neighbouring taps: left to the plain pass
    }
    lowest = std::min(lowest, first);
    beyond = std::max(beyond, first + paddedTaps);
  }
  if (beyond - lowest > INT32_MAX / 4)
    return 0;
  leftMargin = static_cast<int>(-lowest);
  planeLength = static_cast<int>(beyond - lowest);

  starts.reset(new (std::nothrow) ptrdiff_t[outputs]);
  weights.reset(new (std::nothrow) WeightVector[static_cast<size_t>(outputs) * weightStride]);
  if (!starts || !weights)
    return 0;
  for (int i = 0; i < outputs; ++i) {
    starts[i] = static_cast<ptrdiff_t>(table.First(i) + leftMargin);
    const int32_t* row = table.Weights(i);
    WeightVector* out = weights.get() + static_cast<size_t>(i) * weightStride;
    for (int v = 0; v < vectors; ++v) {
      alignas(kVectorBytes) int16_t high[kVectorWords];
      alignas(kVectorBytes) int16_t low[kVectorWords];
      for (int k = 0; k < kVectorWords; ++k) {
        const int j = v * kVectorWords + k;
        const int32_t weight = j < taps ? row[j] : 0;  // padding taps weigh nothing
        high[k] = Narrow() ? static_cast<int16_t>(weight) : WideHigh(weight);
        low[k] = WideLow(weight);
      }
      (out++)->value = _mm_load_si128(reinterpret_cast<const __m128i*>(high));
      if (!Narrow())
        (out++)->value = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
    }
  }
  return 1;
}

// Three 16-bit planes of one row, with room for the margins.
class RowPlanes {
 public:
  bool Allocate(int length) {
    planeLength = length;
    words.reset(new (std::nothrow) int16_t[static_cast<size_t>(length) * kChannels]);
    return words != nullptr;
  }
  int16_t* Plane(int channel) const {
    return words.get() + static_cast<ptrdiff_t>(channel) * planeLength;
  }

 private:
  int planeLength = 0;
  std::unique_ptr<int16_t[]> words;
};

void SplitPixelsPlain(const BYTE* row,
                      int from,
                      int width,
                      int bytesPerPixel,
                      int16_t* const* planes) {
  for (int x = from; x < width; ++x) {
    const BYTE* pixel = row + static_cast<ptrdiff_t>(x) * bytesPerPixel;
    planes[0][x] = pixel[0];
    planes[1][x] = pixel[1];
    planes[2][x] = pixel[2];
  }
}

// A 32-bit row: shifts, masks and packs. (A pshufb split needs more shuffle steps and measured
// slower than this.)
void SplitRow32(const BYTE* row, int width, int16_t* const* planes) {
  const __m128i mask = _mm_set1_epi32(kByteMask);
  int x = 0;
  for (; x + kVectorWords <= width; x += kVectorWords) {
    const BYTE* pixels = row + static_cast<ptrdiff_t>(x) * kFrameBytesPerPixel;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + kVectorBytes));
    for (int c = 0; c < kChannels; ++c) {
      const int shift = c * 8;
      const __m128i channel = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(low, shift), mask),
                                              _mm_and_si128(_mm_srli_epi32(high, shift), mask));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[c] + x), channel);
    }
  }
  SplitPixelsPlain(row, x, width, kFrameBytesPerPixel, planes);
}

// A 24-bit row: pshufb gathers each channel's bytes of four pixels.
__attribute__((target("sse4.1"))) void SplitRow24Sse41(const BYTE* row,
                                                       int width,
                                                       int16_t* const* planes) {
  const __m128i gather = _mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1);
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * kChannels;
  const ptrdiff_t step = 4 * kChannels;
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  // Each load reads 16 bytes; the loop stops where that would pass the row's end.
  for (; static_cast<ptrdiff_t>(x) * kChannels + step + kVectorBytes <= rowBytes;
       x += kVectorWords) {
    const BYTE* pixels = row + static_cast<ptrdiff_t>(x) * kChannels;
    const __m128i first =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), gather);
    const __m128i second =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + step)), gather);
    // Bytes: blue 0-3, blue 4-7, green 0-3, green 4-7, then red 0-3, red 4-7.
    const __m128i blueGreen = _mm_unpacklo_epi32(first, second);
    const __m128i red = _mm_unpackhi_epi32(first, second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[0] + x), _mm_cvtepu8_epi16(blueGreen));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[1] + x), _mm_unpackhi_epi8(blueGreen, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[2] + x), _mm_cvtepu8_epi16(red));
  }
  SplitPixelsPlain(row, x, width, kChannels, planes);
}

// Repeats the edge pixels into the margins, as the clamped indices read them.
void FillMargins(int16_t* const* planes, int leftMargin, int width, int planeLength) {
  for (int c = 0; c < kChannels; ++c) {
    int16_t* plane = planes[c] - leftMargin;
    std::fill(plane, plane + leftMargin, plane[leftMargin]);
    std::fill(plane + leftMargin + width, plane + planeLength, plane[leftMargin + width - 1]);
  }
}

// [b0 b1 b2 b3], [g0 ...], [r0 ...] -> [b, g, r, 0] (lane sums).
inline __m128i SumLanes(__m128i blue, __m128i green, __m128i red) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i blueGreen =
      _mm_add_epi32(_mm_unpacklo_epi32(blue, green), _mm_unpackhi_epi32(blue, green));
  const __m128i redZero =
      _mm_add_epi32(_mm_unpacklo_epi32(red, zero), _mm_unpackhi_epi32(red, zero));
  return _mm_add_epi32(_mm_unpacklo_epi64(blueGreen, redZero),
                       _mm_unpackhi_epi64(blueGreen, redZero));
}

inline __m128i DotNarrow(const int16_t* blue,
                         const int16_t* green,
                         const int16_t* red,
                         const WeightVector* weights,
                         int vectors) {
  __m128i sumBlue = _mm_setzero_si128();
  __m128i sumGreen = _mm_setzero_si128();
  __m128i sumRed = _mm_setzero_si128();
  for (int v = 0; v < vectors; ++v) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(v) * kVectorWords;
    sumBlue = _mm_add_epi32(sumBlue, _mm_madd_epi16(Load(blue + at), weights[v].value));
    sumGreen = _mm_add_epi32(sumGreen, _mm_madd_epi16(Load(green + at), weights[v].value));
    sumRed = _mm_add_epi32(sumRed, _mm_madd_epi16(Load(red + at), weights[v].value));
  }
  return SumLanes(sumBlue, sumGreen, sumRed);
}

// The high and low parts of wide weights are summed apart and joined at the end:
// sum(w x p) = (sum(hi x p) << 7) + sum(lo x p).
inline __m128i JoinWide(__m128i high, __m128i low) {
  return _mm_add_epi32(_mm_slli_epi32(high, kWideShift), low);
}

inline __m128i DotWide(const int16_t* blue,
                       const int16_t* green,
                       const int16_t* red,
                       const WeightVector* weights,
                       int vectors) {
  __m128i highBlue = _mm_setzero_si128();
  __m128i highGreen = _mm_setzero_si128();
  __m128i highRed = _mm_setzero_si128();
  __m128i lowBlue = _mm_setzero_si128();
  __m128i lowGreen = _mm_setzero_si128();
  __m128i lowRed = _mm_setzero_si128();
  for (int v = 0; v < vectors; ++v, weights += 2) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(v) * kVectorWords;
    const __m128i b = Load(blue + at);
    const __m128i g = Load(green + at);
    const __m128i r = Load(red + at);
    highBlue = _mm_add_epi32(highBlue, _mm_madd_epi16(b, weights[0].value));
    highGreen = _mm_add_epi32(highGreen, _mm_madd_epi16(g, weights[0].value));
    highRed = _mm_add_epi32(highRed, _mm_madd_epi16(r, weights[0].value));
    lowBlue = _mm_add_epi32(lowBlue, _mm_madd_epi16(b, weights[1].value));
    lowGreen = _mm_add_epi32(lowGreen, _mm_madd_epi16(g, weights[1].value));
    lowRed = _mm_add_epi32(lowRed, _mm_madd_epi16(r, weights[1].value));
  }
  return SumLanes(JoinWide(highBlue, lowBlue), JoinWide(highGreen, lowGreen),
                  JoinWide(highRed, lowRed));
}

void FilterRow(int16_t* const* planes, BYTE* out, int outputs, const HorizontalTaps& taps) {
  const __m128i zero = _mm_setzero_si128();
  const int16_t* blue = planes[0] - taps.LeftMargin();
  const int16_t* green = planes[1] - taps.LeftMargin();
  const int16_t* red = planes[2] - taps.LeftMargin();
  for (int i = 0; i < outputs; ++i) {
    const ptrdiff_t start = taps.Start(i);
    const __m128i sums =
        taps.Narrow()
            ? DotNarrow(blue + start, green + start, red + start, taps.Weights(i), taps.Vectors())
            : DotWide(blue + start, green + start, red + start, taps.Weights(i), taps.Vectors());
    // Signed saturation to words, then unsigned saturation to bytes: the clamp to 0 ... 255.
    const __m128i words = _mm_packs_epi32(RoundShift(sums), zero);
    const uint32_t pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
    out[0] = static_cast<BYTE>(pixel);
    out[1] = static_cast<BYTE>(pixel >> 8);
    out[2] = static_cast<BYTE>(pixel >> 16);
    out += kChannels;
  }
}

// The four quarters of 16 bytes of two rows, each as words (a0, b0, a1, b1, ...).
struct InterleavedRows {
  __m128i quarter[4];
};

inline InterleavedRows Interleave(const BYTE* a, const BYTE* b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rowA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i rowB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i low = _mm_unpacklo_epi8(rowA, rowB);
  const __m128i high = _mm_unpackhi_epi8(rowA, rowB);
  return {{_mm_unpacklo_epi8(low, zero), _mm_unpackhi_epi8(low, zero),
           _mm_unpacklo_epi8(high, zero), _mm_unpackhi_epi8(high, zero)}};
}

inline __m128i PackBlock(const __m128i* sums) {
  const __m128i low = _mm_packs_epi32(RoundShift(sums[0]), RoundShift(sums[1]));
  const __m128i high = _mm_packs_epi32(RoundShift(sums[2]), RoundShift(sums[3]));
  return _mm_packus_epi16(low, high);
}

// 16 bytes of one output row from the tap rows, two rows per pmaddwd.
inline __m128i VerticalNarrowBlock(const BYTE* const* rows,
                                   const WeightVector* weights,
                                   int pairs,
                                   ptrdiff_t offset) {
  __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                     _mm_setzero_si128()};
  for (int m = 0; m < pairs; ++m, rows += 2) {
    const InterleavedRows words = Interleave(rows[0] + offset, rows[1] + offset);
    for (int q = 0; q < 4; ++q)
      sums[q] = _mm_add_epi32(sums[q], _mm_madd_epi16(words.quarter[q], weights[m].value));
  }
  return PackBlock(sums);
}

// The same with wide weights: per pair of rows a vector of high parts and one of low parts.
inline __m128i VerticalWideBlock(const BYTE* const* rows,
                                 const WeightVector* weights,
                                 int pairs,
                                 ptrdiff_t offset) {
  __m128i high[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                     _mm_setzero_si128()};
  __m128i low[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                    _mm_setzero_si128()};
  for (int m = 0; m < pairs; ++m, rows += 2, weights += 2) {
    const InterleavedRows words = Interleave(rows[0] + offset, rows[1] + offset);
    for (int q = 0; q < 4; ++q) {
      high[q] = _mm_add_epi32(high[q], _mm_madd_epi16(words.quarter[q], weights[0].value));
      low[q] = _mm_add_epi32(low[q], _mm_madd_epi16(words.quarter[q], weights[1].value));
    }
  }
  for (int q = 0; q < 4; ++q)
    high[q] = JoinWide(high[q], low[q]);
  return PackBlock(high);
}

// Two 16-bit values in every 32-bit lane, the first in the low half.
__m128i BroadcastPair(int32_t low, int32_t high) {
  return _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(low) |
                                         static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

}  // namespace

bool HorizontalPassSimd(const ResampleTable& table,
                       const DibImage& source,
                       DibImage& target,
                       bool useSse41) {
  const WeightForm form = ClassifyWeights(table);
  if (form == WeightForm::kTooLarge)
    return false;
  HorizontalTaps taps;
  RowPlanes planes;
  if (!taps.Build(table, source.Width(), form) || !planes.Allocate(taps.PlaneLength()))
    return false;
  int16_t* const split[kChannels] = {planes.Plane(0) + taps.LeftMargin(),
                                     planes.Plane(1) + taps.LeftMargin(),
                                     planes.Plane(2) + taps.LeftMargin()};
  for (int y = 0; y < source.Height(); ++y) {
    const BYTE* row = RowFromTop(source, y);
    if (source.BytesPerPixel() == kFrameBytesPerPixel)
      SplitRow32(row, source.Width(), split);
    else if (useSse41)
      SplitRow24Sse41(row, source.Width(), split);
    else
      SplitPixelsPlain(row, 0, source.Width(), source.BytesPerPixel(), split);
    FillMargins(split, taps.LeftMargin(), source.Width(), taps.PlaneLength());
    FilterRow(split, RowFromTop(target, y), table.TargetSize(), taps);
  }
  return true;
}

bool VerticalPassSimd(const ResampleTable& table, const DibImage& source, DibImage& target) {
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(target.Width()) * kChannels;
  const WeightForm form = ClassifyWeights(table);
  // Rows shorter than one vector are left to the plain pass.
  if (form == WeightForm::kTooLarge || rowBytes < kVectorBytes)
    return false;
  const int taps = table.TapCount();
  const bool narrow = form == WeightForm::kNarrow;
  // Taps go in pairs; an odd count is padded with the last row at a weight of 0.
  const int pairs = (taps + 1) / 2;
  const int vectorsPerPair = narrow ? 1 : 2;
  std::unique_ptr<const BYTE*[]> rows(new (std::nothrow) const BYTE*[pairs * 2]);
  std::unique_ptr<WeightVector[]> weights(new (std::nothrow) WeightVector[pairs * vectorsPerPair]);
  if (!rows || !weights)
    return false;

  for (int i = 0; i < table.TargetSize(); ++i) {
    const int32_t* row = table.Weights(i);
    const int32_t* indices = table.Indices(i);
    for (int t = 0; t < pairs * 2; ++t)
      rows[t] = RowFromTop(source, indices[std::min(t, taps - 1)]);
    for (int m = 0; m < pairs; ++m) {
      const int32_t first = row[2 * m];
      const int32_t second = 2 * m + 1 < taps ? row[2 * m + 1] : 0;
      if (narrow) {
        weights[m].value = BroadcastPair(first, second);
      } else {
        weights[2 * m].value = BroadcastPair(WideHigh(first), WideHigh(second));
        weights[2 * m + 1].value = BroadcastPair(WideLow(first), WideLow(second));
      }
    }
    BYTE* out = RowFromTop(target, i);
    // The last block is moved back to end at the row's end; it rewrites a few bytes with the
    // values they already have.
    for (ptrdiff_t offset = 0; offset < rowBytes; offset += kVectorBytes) {
      const ptrdiff_t at = std::min(offset, rowBytes - kVectorBytes);
      const __m128i block = narrow ? VerticalNarrowBlock(rows.get(), weights.get(), pairs, at)
                                   : VerticalWideBlock(rows.get(), weights.get(), pairs, at);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), block);
    }
  }
  return true;
}
