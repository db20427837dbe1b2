#include "capture/ParallelReader.h"

#include <algorithm>
#include <cstring>

namespace {

// The frames read ahead may take this much memory, in at least 2 and at most 8 slots.
constexpr LONGLONG kSlotBudgetBytes = 64LL * 1024 * 1024;
constexpr int kFewestSlots = 2;
constexpr int kMostSlots = 8;
constexpr int kFrameBitCount = 32;
constexpr int kBytesPerPixel = 4;

}  // namespace

bool ParallelReader::Start(LibavSource& primary,
                           const char* path,
                           LONGLONG first,
                           LONGLONG interval,
                           int count) {
  Stop();
  if (count < 2 || interval <= 0)
    return false;
  frameSize_ = primary.FrameSize();
  const LONGLONG frameBytes = static_cast<LONGLONG>(frameSize_.cx) * frameSize_.cy * kBytesPerPixel;
  if (frameBytes <= 0)
    return false;
  slotCount_ = static_cast<int>(std::min<LONGLONG>(
      kMostSlots, std::max<LONGLONG>(kFewestSlots, kSlotBudgetBytes / frameBytes)));

  moments_.clear();
  runEnds_.clear();
  for (int cell = 0; cell < count; ++cell) {
    const LONGLONG moment = first + interval * cell;
    if (cell > 0 && primary.SeeksBetween(moments_.back(), moment))
      runEnds_.push_back(cell);
    moments_.push_back(moment);
  }
  runEnds_.push_back(count);
  // Two runs must fit in the slots at once, or one decoder would wait for the other.
  int longest = 0;
  for (size_t run = 0; run < runEnds_.size(); ++run)
    longest = std::max(longest, runEnds_[run] - (run == 0 ? 0 : runEnds_[run - 1]));
  if (runEnds_.size() < 2 || longest * 2 > slotCount_)
    return false;
  // One decoder thread each: two decoders keep both cores busy.
  if (!primary.UseDecoderThreads(1)) {
    primary.UseDecoderThreads(0);
    return false;
  }

  path_.assign(path, path + std::strlen(path) + 1);
  slots_.reset(new Slot[static_cast<size_t>(slotCount_)]);
  primary_ = &primary;
  nextRun_ = 0;
  taken_ = 0;
  stop_.store(false);
  decoders_[0] = {this, primary_, false};
  decoders_[1] = {this, &second_, true};
  if (!threads_[0].TryRun(DecodeOn, &decoders_[0])) {
    primary_ = nullptr;
    slots_.reset();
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

int ParallelReader::OpenSecond() {
  if (second_.OpenMovie(path_.data()) != LibavSource::OpenResult::kOpened)
    return 0;
  const SIZE size = second_.FrameSize();
  if (size.cx != frameSize_.cx || size.cy != frameSize_.cy || !second_.UseDecoderThreads(1)) {
    second_.Close();
    return 0;
  }
  second_.ConvertLikeWine(primary_->ConvertsLikeWine());
  return 1;
}

void ParallelReader::Decode(LibavSource& source, bool opensSecond) {
  // Without a second opening the primary decoder reads every run alone.
  if (opensSecond && !OpenSecond())
    return;
  AcquireSRWLockExclusive(&lock_);
  while (!stop_.load() && nextRun_ < runEnds_.size()) {
    const int begin = nextRun_ == 0 ? 0 : runEnds_[nextRun_ - 1];
    const int end = runEnds_[nextRun_];
    // A run starts once all its cells have free slots.
    if (end > taken_ + slotCount_) {
      SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      continue;
    }
    ++nextRun_;
    ReleaseSRWLockExclusive(&lock_);
    for (int cell = begin; cell < end; ++cell) {
      Slot& slot = slots_[static_cast<size_t>(cell % slotCount_)];
      int result = 0;
      if (stop_.load()) {
        result = kNotAhead;
      } else if (slot.image.Width() != frameSize_.cx || slot.image.Height() != frameSize_.cy) {
        if (!slot.image.Create(frameSize_.cx, frameSize_.cy, kFrameBitCount, nullptr))
          result = kNotAhead;
      }
      if (result == 0) {
        result = source.FrameAt(moments_[static_cast<size_t>(cell)], slot.image);
        // A frame the libraries would not convert as Wine does: the caller decides what reads it.
        if (!result && source.LeftWinesWay())
          result = kNotAhead;
      }
      Finish(slot, cell, result);
    }
    AcquireSRWLockExclusive(&lock_);
  }
  ReleaseSRWLockExclusive(&lock_);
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
      moments_[static_cast<size_t>(taken_)] != moment || frame.Width() != frameSize_.cx ||
      frame.Height() != frameSize_.cy || frame.BytesPerPixel() != kBytesPerPixel) {
    Stop();
    return kNotAhead;
  }
  Slot& slot = slots_[static_cast<size_t>(taken_ % slotCount_)];
  AcquireSRWLockExclusive(&lock_);
  while (slot.cell != taken_)
    SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  const int result = slot.result;
  ReleaseSRWLockExclusive(&lock_);
  if (result == kNotAhead) {
    Stop();
    return kNotAhead;
  }
  if (result)
    frame.Swap(slot.image);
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
  second_.Close();
  second_.AbortReads(false);
  primary_->AbortReads(false);
  // The caller reads on alone: the libraries' own threads again, from a fresh decoder.
  if (cutShort)
    primary_->UseDecoderThreads(0);
  primary_ = nullptr;
  slots_.reset();
  slotCount_ = 0;
}
