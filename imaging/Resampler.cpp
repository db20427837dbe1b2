/*
 * Scales an image in two one-dimensional passes: along x into an intermediate image, then along y
 * into the result. Each pass tries the vector code unless the plain engine is asked for, and runs
 * the plain code when the vector code declines. A Resampler keeps both filter tables and the
 * intermediate between calls and has no locking, so one object must not serve two threads at once.
 * The free functions use a fresh Resampler per call. Resample reports nothing back: a refusal or
 * failure is a plain return.
 */
#include "imaging/Resampler.h"

#include <cstddef>
#include <cstdint>

#include "imaging/DibImage.h"
#include "imaging/ResampleFixedPoint.h"
#include "imaging/ResampleTable.h"
#include "imaging/ResamplerSimd.h"

namespace {

constexpr int kChannels = 3;
constexpr int kResultBitCount = 24;
constexpr int32_t kMaxByte = 255;

// Rounds a 16.16 sum to the nearest integer (halves upward; negative sums stay negative) and
// clamps it to a byte. The shift of a negative int is arithmetic with this compiler.
BYTE FixedToByte(int32_t acc) {
  // A sum of 98304 (1.5) becomes 131072 >> 16 = 2. Values outside a byte do occur, as the kernel's
  // negative lobes overshoot at sharp edges.
  const int32_t value = (acc + kRoundingHalf) >> kFixedShift;
  if (value < 0)
    return 0;
  if (value > kMaxByte)
    return static_cast<BYTE>(kMaxByte);
  return static_cast<BYTE>(value);
}

void HorizontalPass(ResampleEngine engine,
                    const ResampleTable& table,
                    const DibImage& source,
                    DibImage& target) {
  // The vector pass declines before it writes any row, for weights too large or memory it cannot
  // get, so the plain pass starts afresh. The last argument matters for 24-bit sources only;
  // 32-bit rows are split the same way on both vector engines.
  if (engine != ResampleEngine::kPlain &&
      HorizontalPassSimd(table, source, target, engine == ResampleEngine::kSse41)) {
    return;
  }
  HorizontalPassPlain(table, source, target);
}

void VerticalPass(ResampleEngine engine,
                  const ResampleTable& table,
                  const DibImage& source,
                  DibImage& target) {
  // Both vector engines run the same code here. It also declines rows under 16 bytes, which means
  // targets up to 5 pixels wide.
  if (engine != ResampleEngine::kPlain && VerticalPassSimd(table, source, target))
    return;
  VerticalPassPlain(table, source, target);
}

}  // namespace

bool ResampleEngineAvailable(ResampleEngine engine) {
  if (engine != ResampleEngine::kSse41)
    return true;  // SSE2 belongs to every x86-64 processor.
  // Needed before the query in case this runs ahead of the static constructors; repeating it does
  // no harm.
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1");
}

ResampleEngine FastestResampleEngine() {
  // Looked up on the first call and then kept; the language makes this initialisation thread-safe.
  static const ResampleEngine fastest = ResampleEngineAvailable(ResampleEngine::kSse41)
                                            ? ResampleEngine::kSse41
                                            : ResampleEngine::kSse2;
  return fastest;
}

void HorizontalPassPlain(const ResampleTable& table, const DibImage& source, DibImage& target) {
  // The source may have 3 or 4 bytes per pixel while the output always has 3, so the two pointers
  // advance by different steps and a fourth byte is never read.
  const int step = source.BytesPerPixel();
  const int taps = table.TapCount();
  for (int y = 0; y < source.Height(); ++y) {
    const BYTE* sourceRow = RowFromTop(source, y);
    BYTE* out = RowFromTop(target, y);
    for (int i = 0; i < table.TargetSize(); ++i) {
      const int32_t* weights = table.Weights(i);
      const int32_t* indices = table.Indices(i);
      int32_t blue = 0;
      int32_t green = 0;
      int32_t red = 0;
      for (int j = 0; j < taps; ++j) {
        const BYTE* pixel = sourceRow + static_cast<ptrdiff_t>(indices[j]) * step;
        // The weights add up to about 65536, so a sum stays around 65536 x 255, some 16.7 million,
        // and even with the negative lobes fits 32 bits easily.
        blue += weights[j] * pixel[0];
        green += weights[j] * pixel[1];
        red += weights[j] * pixel[2];
      }
      out[0] = FixedToByte(blue);
      out[1] = FixedToByte(green);
      out[2] = FixedToByte(red);
      out += kChannels;
    }
  }
}

void VerticalPassPlain(const ResampleTable& table, const DibImage& source, DibImage& target) {
  const int taps = table.TapCount();
  for (int i = 0; i < table.TargetSize(); ++i) {
    const int32_t* weights = table.Weights(i);
    const int32_t* indices = table.Indices(i);
    BYTE* out = RowFromTop(target, i);
    for (int x = 0; x < target.Width(); ++x) {
      // One offset serves all the tap rows, since the intermediate is as wide as the target and
      // has the same 3-byte pixels.
      const ptrdiff_t offset = static_cast<ptrdiff_t>(x) * kChannels;
      int32_t blue = 0;
      int32_t green = 0;
      int32_t red = 0;
      for (int j = 0; j < taps; ++j) {
        const BYTE* pixel = RowFromTop(source, indices[j]) + offset;
        blue += weights[j] * pixel[0];
        green += weights[j] * pixel[1];
        red += weights[j] * pixel[2];
      }
      out[0] = FixedToByte(blue);
      out[1] = FixedToByte(green);
      out[2] = FixedToByte(red);
      out += kChannels;
    }
  }
}

namespace {

// Builds `table` for sourceSize to targetSize unless `size` says it holds that already.
bool TableFor(ResampleTable& table, Resampler::TableSize& size, int sourceSize, int targetSize) {
  // An empty entry holds 0 and cannot match, because Resample has already refused target sizes
  // below 1.
  if (size.from == sourceSize && size.to == targetSize)
    return true;
  // Forgotten before building: a failed build may have emptied the table, and the old sizes would
  // make the next call take it for a valid one.
  size = {};
  if (!table.Build(sourceSize, targetSize))
    return false;
  size = {sourceSize, targetSize};
  return true;
}

}  // namespace

void Resampler::Resample(ResampleEngine engine,
                         const DibImage& source,
                         DibImage& dest,
                         int targetWidth,
                         int targetHeight) {
  // Sizes below 1 are never asked for; they are refused like a size of 0.
  if (!source.Handle() || source.BytesPerPixel() < kChannels || targetWidth <= 0 ||
      targetHeight <= 0) {
    return;
  }
  const int sourceWidth = source.Width();
  const int sourceHeight = source.Height();
  // With both sizes unchanged there is nothing to filter, and a copy into a new 24-bit image does.
  // If only one size differs, both passes still run.
  if (targetWidth == sourceWidth && targetHeight == sourceHeight) {
    if (dest.Create(targetWidth, targetHeight, kResultBitCount, nullptr))
      source.StretchCopyTo(dest, false);
    return;
  }

  // Kept from the last frame when its size fits: a new one is fresh memory, which every first
  // write pays for page by page.
  DibImage& intermediate = intermediate_;
  // What a kept image still holds does not matter, as the horizontal pass overwrites every pixel.
  const bool fits = intermediate.Bits() && intermediate.Width() == targetWidth &&
                    intermediate.Height() == sourceHeight &&
                    intermediate.BytesPerPixel() == kResultBitCount / 8;
  if (!fits && !intermediate.Create(targetWidth, sourceHeight, kResultBitCount, nullptr))
    return;
  if (!TableFor(columns_, columnsSize_, sourceWidth, targetWidth))
    return;
  // For 1920 x 1080 down to 480 x 270, this fills a 480 x 1080 intermediate with 24 taps per
  // pixel; the vertical pass then reduces its 1080 rows to 270.
  HorizontalPass(engine, columns_, source, intermediate);
  // The row table is built before dest is replaced, so a failure leaves dest as it was.
  if (!TableFor(rows_, rowsSize_, sourceHeight, targetHeight))
    return;
  if (!dest.Create(targetWidth, targetHeight, kResultBitCount, nullptr))
    return;
  VerticalPass(engine, rows_, intermediate, dest);
}

void Resampler::Resample(const DibImage& source, DibImage& dest, int width, int height) {
  Resample(FastestResampleEngine(), source, dest, width, height);
}

void ResampleWith(ResampleEngine engine,
                  const DibImage& source,
                  DibImage& dest,
                  int targetWidth,
                  int targetHeight) {
  // Its tables and intermediate go when this returns, so repeated scaling between the same sizes
  // is cheaper on a Resampler the caller keeps.
  Resampler resampler;
  resampler.Resample(engine, source, dest, targetWidth, targetHeight);
}

void ResampleTo(const DibImage& source, DibImage& dest, int width, int height) {
  ResampleWith(FastestResampleEngine(), source, dest, width, height);
}
