#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/ExclusiveLock.h"
#include "base/HelperThread.h"
#include "base/TextBuffer.h"
#include "capture/LibavSource.h"
#include "capture/PictureConverter.h"

class DibImage;

// Reads a sheet's moments ahead through two decoders of its own at once, opened beside the movie
// with what was measured of it: the movie's own source is left as it stands. The moments split into
// runs, a new run wherever a key frame lies between two moments (in MPEG streams, which have no
// index: wherever they lie a key-frame distance apart, where a seek costs less than decoding on);
// each decoder takes the next run nobody has taken and reads it on a thread of its own, with one
// decoder thread. That keeps both cores decoding without the frame threads' restart at every seek.
// The decoded pictures wait in slots (64 MB at most) until their frame is asked for, and are
// converted then.
class ParallelReader {
 public:
  // What Take gives when the caller must read the moment itself.
  static constexpr int kNotAhead = -1;

  ParallelReader() = default;
  ~ParallelReader() { Stop(); }
  ParallelReader(const ParallelReader&) = delete;
  ParallelReader& operator=(const ParallelReader&) = delete;

  // Starts reading `count` moments, `first` and every `interval` after it, of `movie`, open at
  // `path` (UTF-8), through two openings of its own. False, with nothing started, when
  // the moments do not split into runs, or into runs too long for the slots.
  bool Start(const LibavSource& movie,
             const char* path,
             LONGLONG first,
             LONGLONG interval,
             int count);
  bool Running() const { return movie_ != nullptr; }
  // The frame of `moment` when it is the next one expected: 1 with the frame in `frame`, a 32-bit
  // image of the frame size, 0 when it could not be read. kNotAhead for any other moment, or one
  // that must be read another way: the reader has stopped.
  int Take(LONGLONG moment, DibImage& frame);
  // Where the frame the last Take gave lies; valid after a Take that gave 1.
  const FrameSpan& LastSpan() const { return lastSpan_; }
  // Ends the reading and closes the reader's openings. Safe when nothing runs.
  void Stop();

 private:
  struct Slot {
    AVFrame* picture = nullptr;
    // The cell the slot holds, -1 for none, and how its reading went (a Take result).
    int cell = -1;
    int result = 0;
  };
  struct Decoder {
    ParallelReader* reader;
    LibavSource* source;
  };

  static void DecodeOn(void* decoder);
  void Decode(LibavSource& source);
  // Opens `source` beside the movie, with one decoder thread; false when it cannot.
  bool OpenBeside(LibavSource& source);
  // Counts an opening that failed, or a decoder that never started: with both gone, Take stops
  // waiting.
  void GiveUpRuns();
  // The next run nobody has taken, cells [begin, end); false when none is left or the reading
  // stops.
  bool TakeRun(int& begin, int& end);
  // Waits until `cell` has a free slot; false when the reading stops first.
  bool AwaitSlot(int cell);
  void Finish(Slot& slot, int cell, int result);
  void FreeSlots();

  const LibavSource* movie_ = nullptr;
  LibavSource openings_[2];
  TextBuffer path_;
  LibavSource::Measurements measured_;
  std::vector<LONGLONG> moments_;
  // Where each run ends: run i covers the cells from runEnds_[i - 1] (0 for the first) on.
  std::vector<int> runEnds_;
  std::unique_ptr<Slot[]> slots_;
  int slotCount_ = 0;
  SIZE frameSize_ = {0, 0};
  FrameSpan lastSpan_;
  // Used by Take only, on the caller's thread.
  PictureConverter converter_;
  // Guarded by lock_: the next run to take and the next cell to be taken.
  ExclusiveLock lock_;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  size_t nextRun_ = 0;
  int taken_ = 0;
  int decodersGone_ = 0;
  std::atomic<bool> stop_{false};
  Decoder decoders_[2] = {};
  HelperThread threads_[2];
};
