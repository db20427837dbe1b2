/*
 * Brackets the inner source's calls with clock readings and sums the differences in two totals,
 * one for opening and one for frames. The totals run on over repeated opens, since nothing here
 * resets them.
 */
#include "bench/TimedSource.h"

#include "bench/Clock.h"

bool TimedSource::Open(const char* path, TextBuffer& failure) {
  const LONGLONG start = ClockTicks();
  const bool opened = inner_.Open(path, failure);
  // Added whether or not the open succeeded, so failed opens count too.
  openTicks_ += ClockTicks() - start;
  return opened;
}

void TimedSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  // Counted with the open: DirectShow may measure the movie only when asked.
  const LONGLONG start = ClockTicks();
  inner_.SeekableRange(earliest, latest);
  openTicks_ += ClockTicks() - start;
}

bool TimedSource::FrameAt(LONGLONG moment, DibImage& frame) {
  const LONGLONG start = ClockTicks();
  const bool read = inner_.FrameAt(moment, frame);
  frameTicks_ += ClockTicks() - start;
  // A failed read still adds to the time and to the frames asked, but not to the frames read.
  ++framesAsked_;
  framesRead_ += read ? 1 : 0;
  return read;
}

double TimedSource::OpenSeconds() const {
  return TicksToSeconds(openTicks_);
}

double TimedSource::FrameSeconds() const {
  return TicksToSeconds(frameTicks_);
}
