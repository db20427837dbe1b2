#include "capture/ParallelReader.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

#include "imaging/DibImage.h"

namespace {

// The pictures read ahead may take this much memory, in at least 2 and at most 32 slots.
constexpr int64_t kSlotBudgetBytes = 64LL * 1024 * 1024;
constexpr int kFewestSlots = 2;
constexpr int kMostSlots = 32;

}  // namespace

bool ParallelReader::Start(const LibavSource& movie,
                           const char* path,
                           LONGLONG first,
                           LONGLONG interval,
                           int count) {
  Stop();
  const int64_t pictureBytes = movie.PictureBytes();
  if (count < 2 || interval <= 0 || pictureBytes <= 0)
    return false;
  slotCount_ = static_cast<int>(std::min<int64_t>(
      kMostSlots, std::max<int64_t>(kFewestSlots, kSlotBudgetBytes / pictureBytes)));

  moments_.clear();
  runEnds_.clear();
  for (int cell = 0; cell < count; ++cell) {
    const LONGLONG moment = first + interval * cell;
    if (cell > 0 && movie.KeyFrameBetween(moments_.back(), moment))
      runEnds_.push_back(cell);
    moments_.push_back(moment);
  }
  runEnds_.push_back(count);
  // A decoder may get ahead of the other by the slots: with longer runs the two would mostly
  // take turns, slower than one decoder with threads of its own.
  int longest = 0;
  for (size_t run = 0; run < runEnds_.size(); ++run)
    longest = std::max(longest, runEnds_[run] - (run == 0 ? 0 : runEnds_[run - 1]));
  if (runEnds_.size() < 2 || longest > slotCount_)
    return false;
  slots_.reset(new Slot[static_cast<size_t>(slotCount_)]);
  for (int slot = 0; slot < slotCount_; ++slot) {
    slots_[static_cast<size_t>(slot)].picture = av_frame_alloc();
    if (!slots_[static_cast<size_t>(slot)].picture) {
      FreeSlots();
      return false;
    }
  }
  frameSize_ = movie.FrameSize();
  measured_ = movie.Measured();
  movie.SetUpConverter(converter_);
  path_.Assign(path);
  movie_ = &movie;
  nextRun_ = 0;
  taken_ = 0;
  decodersGone_ = 0;
  stop_.store(false);
  for (int decoder = 0; decoder < 2; ++decoder)
    decoders_[decoder] = {this, &openings_[decoder]};
  if (!threads_[0].TryRun(DecodeOn, &decoders_[0])) {
    movie_ = nullptr;
    FreeSlots();
    converter_.Reset();
    return false;
  }
  // Without a second thread the first reads every run alone.
  if (!threads_[1].TryRun(DecodeOn, &decoders_[1]))
    GiveUpRuns();
  return true;
}

void ParallelReader::DecodeOn(void* decoder) {
  Decoder& self = *static_cast<Decoder*>(decoder);
  self.reader->Decode(*self.source);
}

bool ParallelReader::OpenBeside(LibavSource& source) {
  if (source.OpenBeside(measured_, path_.Chars()) != LibavSource::OpenResult::kOpened)
    return false;
  const SIZE size = source.FrameSize();
  // One decoder thread each: two decoders keep both cores busy.
  if (size.cx != frameSize_.cx || size.cy != frameSize_.cy || !source.UseDecoderThreads(1)) {
    source.Close();
    return false;
  }
  return true;
}

void ParallelReader::Decode(LibavSource& source) {
  // Without this opening the other decoder reads every run alone; without both, the cells wait
  // for nothing: each run left is given up.
  if (!OpenBeside(source)) {
    GiveUpRuns();
    return;
  }
  int begin = 0;
  int end = 0;
  while (TakeRun(begin, end)) {
    for (int cell = begin; cell < end; ++cell) {
      Slot& slot = slots_[static_cast<size_t>(cell % slotCount_)];
      int result = kNotAhead;
      if (AwaitSlot(cell))
        result = source.PictureAt(moments_[static_cast<size_t>(cell)], slot.picture) ? 1 : 0;
      Finish(slot, cell, result);
    }
  }
}

bool ParallelReader::TakeRun(int& begin, int& end) {
  ExclusiveLock::Guard guard(lock_);
  if (stop_.load() || nextRun_ >= runEnds_.size())
    return false;
  begin = nextRun_ == 0 ? 0 : runEnds_[nextRun_ - 1];
  end = runEnds_[nextRun_];
  ++nextRun_;
  return true;
}

void ParallelReader::GiveUpRuns() {
  ExclusiveLock::Guard guard(lock_);
  ++decodersGone_;
  WakeAllConditionVariable(&changed_);
}

bool ParallelReader::AwaitSlot(int cell) {
  // The slot is free once the cell that held it before has been taken. The run holding the next
  // cell to be taken always has its slots, so the two decoders never wait for each other.
  ExclusiveLock::Guard guard(lock_);
  while (!stop_.load() && cell >= taken_ + slotCount_)
    guard.Wait(changed_);
  return !stop_.load();
}

void ParallelReader::Finish(Slot& slot, int cell, int result) {
  ExclusiveLock::Guard guard(lock_);
  slot.result = result;
  slot.cell = cell;
  WakeAllConditionVariable(&changed_);
}

int ParallelReader::Take(LONGLONG moment, DibImage& frame) {
  if (!movie_)
    return kNotAhead;
  if (taken_ >= static_cast<int>(moments_.size()) ||
      moments_[static_cast<size_t>(taken_)] != moment) {
    Stop();
    return kNotAhead;
  }
  Slot& slot = slots_[static_cast<size_t>(taken_ % slotCount_)];
  bool read = false;
  {
    ExclusiveLock::Guard guard(lock_);
    while (slot.cell != taken_ && decodersGone_ < 2)
      guard.Wait(changed_);
    read = slot.cell == taken_;
  }
  // Neither opening could read: the caller reads the moments itself.
  if (!read) {
    Stop();
    return kNotAhead;
  }
  int result = slot.result;
  if (result == 1) {
    lastSpan_ = movie_->SpanOf(slot.picture);
    result = converter_.Convert(slot.picture, frame) ? 1 : 0;
  }
  av_frame_unref(slot.picture);
  if (result == kNotAhead) {
    Stop();
    return kNotAhead;
  }
  {
    ExclusiveLock::Guard guard(lock_);
    slot.cell = -1;
    ++taken_;
    WakeAllConditionVariable(&changed_);
  }
  // Everything is read.
  if (taken_ == static_cast<int>(moments_.size()))
    Stop();
  return result;
}

void ParallelReader::Stop() {
  if (!movie_)
    return;
  stop_.store(true);
  for (LibavSource& opening : openings_)
    opening.AbortReads(true);
  {
    ExclusiveLock::Guard guard(lock_);
    WakeAllConditionVariable(&changed_);
  }
  threads_[0].Join();
  threads_[1].Join();
  FreeSlots();
  for (LibavSource& opening : openings_) {
    opening.Close();
    opening.AbortReads(false);
  }
  movie_ = nullptr;
  converter_.Reset();
}

void ParallelReader::FreeSlots() {
  for (int slot = 0; slot < slotCount_ && slots_; ++slot)
    av_frame_free(&slots_[static_cast<size_t>(slot)].picture);
  slots_.reset();
  slotCount_ = 0;
}
