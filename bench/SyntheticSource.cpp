/*
 * Computes frames from the moment alone, with no file touched. Open must come first: until then
 * the size and range are zero and FrameAt fails. FrameAt fills a bitmap the caller has already
 * created at the exact frame size.
 */
#include "bench/SyntheticSource.h"

#include <cstring>

#include "imaging/DibImage.h"
#include "sheet/SheetLayout.h"

namespace {
// The size and length of the clips scripts/bench-soak.sh makes.
constexpr SIZE kFrameSize = {320, 240};
constexpr LONGLONG kLength = 2 * kMediaTimePerSecond;
constexpr LONGLONG kShadeStep = kMediaTimePerSecond / 100;
constexpr int kShades = 256;
}  // namespace

bool SyntheticSource::Open(const char*, TextBuffer&) {
  open_ = true;
  return true;
}

SIZE SyntheticSource::FrameSize() const {
  return open_ ? kFrameSize : SIZE{0, 0};
}

void SyntheticSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = 0;
  latest = open_ ? kLength : 0;
}

bool SyntheticSource::FrameAt(LONGLONG moment, DibImage& frame) {
  if (!open_ || !frame.Bits() || frame.Width() != kFrameSize.cx || frame.Height() != kFrameSize.cy)
    return false;
  // One shade per hundredth of a second: 1.5 s gives 150, and the end at 2 s gives 200, short of
  // the wrap at 256.
  const int shade = static_cast<int>((moment / kShadeStep) % kShades);
  std::memset(frame.Bits(), shade, static_cast<size_t>(frame.Stride()) * frame.Height());
  return true;
}
