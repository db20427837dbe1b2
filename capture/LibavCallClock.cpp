/*
 * Lets libavformat's blocking calls poll a clock object.
 */
#include "capture/LibavCallClock.h"

extern "C" {
#include <libavformat/avformat.h>
}

// Keeps a bare pointer: the clock must outlive `format`'s reads.
void LibavCallClock::Attach(AVFormatContext* format) {
  format->interrupt_callback.callback = Interrupted;
  format->interrupt_callback.opaque = this;
}

int LibavCallClock::Interrupted(void* clock) {
  return static_cast<const LibavCallClock*>(clock)->Expired();
}
