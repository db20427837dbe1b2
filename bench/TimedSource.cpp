#include "bench/TimedSource.h"

#include "bench/Clock.h"

int TimedSource::Open(const char* path, TextBuffer& failure) {
  const LONGLONG start = ClockTicks();
  const int opened = inner_.Open(path, failure);
  openTicks_ += ClockTicks() - start;
  return opened;
}

void TimedSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  // Counted with the open: DirectShow may measure the movie only when asked.
  const LONGLONG start = ClockTicks();
  inner_.SeekableRange(earliest, latest);
  openTicks_ += ClockTicks() - start;
}

int TimedSource::FrameAt(LONGLONG moment, DibImage& frame) {
  const LONGLONG start = ClockTicks();
  const int read = inner_.FrameAt(moment, frame);
  frameTicks_ += ClockTicks() - start;
  ++framesAsked_;
  framesRead_ += read;
  return read;
}

double TimedSource::OpenSeconds() const {
  return TicksToSeconds(openTicks_);
}

double TimedSource::FrameSeconds() const {
  return TicksToSeconds(frameTicks_);
}
