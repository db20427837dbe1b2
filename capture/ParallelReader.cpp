#include "capture/ParallelReader.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

#include "imaging/DibImage.h"

bool ParallelReader::Start(const LibavSource& movie,
                           const char* path,
                           LONGLONG first,
                           LONGLONG interval,
                           int count,
                           int cores) {
  Stop();
  const int64_t pictureBytes = movie.PictureBytes();
  if (count < 2 || interval <= 0 || pictureBytes <= 0)
    return false;
  moments_.clear();
  std::vector<bool> keyFrameBefore;
  for (int cell = 0; cell < count; ++cell) {
    const LONGLONG moment = first + interval * cell;
    keyFrameBefore.push_back(cell > 0 && movie.KeyFrameBetween(moments_.back(), moment));
    moments_.push_back(moment);
  }
  plan_ = ReadPlan::Make(keyFrameBefore, cores, pictureBytes, movie.DecoderPictures());
  if (!plan_.Reads())
    return false;
  runEnds_ = plan_.RunEnds();
  slotCount_ = plan_.Slots();
  decoderCount_ = plan_.Decoders();
  slots_.reset(new Slot[static_cast<size_t>(slotCount_)]);
  for (int slot = 0; slot < slotCount_; ++slot) {
    slots_[static_cast<size_t>(slot)].picture = av_frame_alloc();
    if (!slots_[static_cast<size_t>(slot)].picture) {
      FreeSlots();
      return false;
    }
  }
  openings_.reset(new LibavSource[static_cast<size_t>(decoderCount_)]);
  decoders_.reset(new Decoder[static_cast<size_t>(decoderCount_)]);
  threads_.reset(new HelperThread[static_cast<size_t>(decoderCount_)]);
  frameSize_ = movie.FrameSize();
  measured_ = movie.Measured();
  movie.SetUpConverter(converter_);
  // The pictures are converted on the caller's thread, one after another, as the sheet takes them:
  // every core converts each, or that thread alone would hold back the decoders.
  converter_.UseThreads(cores);
  path_.Assign(path);
  movie_ = &movie;
  nextRun_ = 0;
  taken_ = 0;
  decodersGone_ = 0;
  stop_.store(false);
  threadsStarted_ = 0;
  for (int decoder = 0; decoder < decoderCount_; ++decoder) {
    decoders_[static_cast<size_t>(decoder)] = {this, &openings_[static_cast<size_t>(decoder)]};
    if (!threads_[static_cast<size_t>(decoder)].TryRun(DecodeOn,
                                                       &decoders_[static_cast<size_t>(decoder)]))
      break;
    ++threadsStarted_;
  }
  if (threadsStarted_ == 0) {
    movie_ = nullptr;
    FreeSlots();
    converter_.Reset();
    return false;
  }
  // The decoders that never started read nothing: the others read every run.
  for (int missing = threadsStarted_; missing < decoderCount_; ++missing)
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
  if (size.cx != frameSize_.cx || size.cy != frameSize_.cy ||
      !source.UseDecoderThreads(plan_.ThreadsPerDecoder())) {
    source.Close();
    return false;
  }
  return true;
}

void ParallelReader::Decode(LibavSource& source) {
  // Without this opening the other decoders read every run; without any, the cells wait for
  // nothing: each run left is given up.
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
  // cell to be taken always has its slots, so the decoders never wait for each other.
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
    while (slot.cell != taken_ && decodersGone_ < decoderCount_)
      guard.Wait(changed_);
    read = slot.cell == taken_;
  }
  // No opening could read: the caller reads the moments itself.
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
  for (int decoder = 0; decoder < decoderCount_; ++decoder)
    openings_[static_cast<size_t>(decoder)].AbortReads(true);
  {
    ExclusiveLock::Guard guard(lock_);
    WakeAllConditionVariable(&changed_);
  }
  for (int thread = 0; thread < threadsStarted_; ++thread)
    threads_[static_cast<size_t>(thread)].Join();
  threadsStarted_ = 0;
  FreeSlots();
  // The openings close as they go: each decoder's pictures are freed with it.
  threads_.reset();
  decoders_.reset();
  openings_.reset();
  decoderCount_ = 0;
  movie_ = nullptr;
  converter_.Reset();
}

void ParallelReader::FreeSlots() {
  for (int slot = 0; slot < slotCount_ && slots_; ++slot)
    av_frame_free(&slots_[static_cast<size_t>(slot)].picture);
  slots_.reset();
  slotCount_ = 0;
}
