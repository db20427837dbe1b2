#include "capture/ParallelReader.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

#include "imaging/DibImage.h"

namespace {

// The pictures read ahead may take this much memory, in at least 2 and at most 32 slots.
constexpr int64_t kSlotBudgetBytes = 64LL * 1024 * 1024;
constexpr int kFewestSlots = 2;
constexpr int kMostSlots = 32;

}  // namespace

bool ParallelReader::Start(LibavSource& primary,
                           const char* path,
                           LONGLONG first,
                           LONGLONG interval,
                           int count) {
  Stop();
  const int64_t pictureBytes = primary.PictureBytes();
  if (count < 2 || interval <= 0 || pictureBytes <= 0)
    return false;
  slotCount_ = static_cast<int>(std::min<int64_t>(
      kMostSlots, std::max<int64_t>(kFewestSlots, kSlotBudgetBytes / pictureBytes)));

  moments_.clear();
  runEnds_.clear();
  for (int cell = 0; cell < count; ++cell) {
    const LONGLONG moment = first + interval * cell;
    if (cell > 0 && primary.KeyFrameBetween(moments_.back(), moment))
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
  // One decoder thread each: two decoders keep both cores busy.
  if (!primary.UseDecoderThreads(1)) {
    primary.UseDecoderThreads(0);
    FreeSlots();
    return false;
  }

  frameSize_ = primary.FrameSize();
  // Taken now: the primary's decoding may learn more while the second opens.
  measured_ = primary.Measured();
  primary.SetUpConverter(converter_);
  path_.assign(path, path + std::strlen(path) + 1);
  primary_ = &primary;
  nextRun_ = 0;
  taken_ = 0;
  stop_.store(false);
  decoders_[0] = {this, primary_, false};
  decoders_[1] = {this, &second_, true};
  if (!threads_[0].TryRun(DecodeOn, &decoders_[0])) {
    primary_ = nullptr;
    FreeSlots();
    primary.UseDecoderThreads(0);
    return false;
  }
  // Without a second thread the first reads every run alone.
  threads_[1].TryRun(DecodeOn, &decoders_[1]);
  return true;
}

void ParallelReader::DecodeOn(void* decoder) {
  Decoder& self = *static_cast<Decoder*>(decoder);
  self.reader->Decode(*self.source, self.opensSecond);
}

bool ParallelReader::OpenSecond() {
  if (second_.OpenBeside(measured_, path_.data()) != LibavSource::OpenResult::kOpened)
    return false;
  const SIZE size = second_.FrameSize();
  if (size.cx != frameSize_.cx || size.cy != frameSize_.cy || !second_.UseDecoderThreads(1)) {
    second_.Close();
    return false;
  }
  return true;
}

void ParallelReader::Decode(LibavSource& source, bool opensSecond) {
  // Without a second opening the primary decoder reads every run alone.
  if (opensSecond && !OpenSecond())
    return;
  AcquireSRWLockExclusive(&lock_);
  while (!stop_.load() && nextRun_ < runEnds_.size()) {
    const int begin = nextRun_ == 0 ? 0 : runEnds_[nextRun_ - 1];
    const int end = runEnds_[nextRun_];
    ++nextRun_;
    ReleaseSRWLockExclusive(&lock_);
    for (int cell = begin; cell < end; ++cell) {
      Slot& slot = slots_[static_cast<size_t>(cell % slotCount_)];
      int result = kNotAhead;
      if (AwaitSlot(cell))
        result = source.PictureAt(moments_[static_cast<size_t>(cell)], slot.picture) ? 1 : 0;
      Finish(slot, cell, result);
    }
    AcquireSRWLockExclusive(&lock_);
  }
  ReleaseSRWLockExclusive(&lock_);
}

bool ParallelReader::AwaitSlot(int cell) {
  // The slot is free once the cell that held it before has been taken. The run holding the next
  // cell to be taken always has its slots, so the two decoders never wait for each other.
  AcquireSRWLockExclusive(&lock_);
  while (!stop_.load() && cell >= taken_ + slotCount_)
    SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  ReleaseSRWLockExclusive(&lock_);
  return !stop_.load();
}

void ParallelReader::Finish(Slot& slot, int cell, int result) {
  AcquireSRWLockExclusive(&lock_);
  slot.result = result;
  slot.cell = cell;
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
}

int ParallelReader::Take(LONGLONG moment, DibImage& frame) {
  if (!primary_)
    return kNotAhead;
  if (taken_ >= static_cast<int>(moments_.size()) ||
      moments_[static_cast<size_t>(taken_)] != moment) {
    Stop();
    return kNotAhead;
  }
  Slot& slot = slots_[static_cast<size_t>(taken_ % slotCount_)];
  AcquireSRWLockExclusive(&lock_);
  while (slot.cell != taken_)
    SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  ReleaseSRWLockExclusive(&lock_);
  int result = slot.result;
  if (result == 1) {
    lastSpan_ = primary_->SpanOf(slot.picture);
    result = converter_.Convert(slot.picture, frame) ? 1 : 0;
  }
  av_frame_unref(slot.picture);
  if (result == kNotAhead) {
    Stop();
    return kNotAhead;
  }
  AcquireSRWLockExclusive(&lock_);
  slot.cell = -1;
  ++taken_;
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
  // Everything is read: the primary source is the caller's again.
  if (taken_ == static_cast<int>(moments_.size()))
    Stop();
  return result;
}

void ParallelReader::Stop() {
  if (!primary_)
    return;
  const bool cutShort = taken_ < static_cast<int>(moments_.size());
  stop_.store(true);
  primary_->AbortReads(true);
  second_.AbortReads(true);
  AcquireSRWLockExclusive(&lock_);
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
  threads_[0].Join();
  threads_[1].Join();
  FreeSlots();
  second_.Close();
  second_.AbortReads(false);
  primary_->AbortReads(false);
  // The caller reads on alone: the libraries' own threads again, from a fresh decoder.
  if (cutShort)
    primary_->UseDecoderThreads(0);
  primary_ = nullptr;
  converter_.Reset();
}

void ParallelReader::FreeSlots() {
  for (int slot = 0; slot < slotCount_ && slots_; ++slot)
    av_frame_free(&slots_[static_cast<size_t>(slot)].picture);
  slots_.reset();
  slotCount_ = 0;
}
