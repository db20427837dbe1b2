#pragma once
#include <windows.h>

#include "capture/FrameSource.h"

// Passes every call on to another frame source and adds up the time spent opening the movie
// and reading frames, so a run can tell the engine's share from the rest of the sheet's work.
// The counts are written on the thread that reads the frames; read them after it finished.
class TimedSource : public FrameSource {
 public:
  explicit TimedSource(FrameSource& inner) : inner_(inner) {}

  bool Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override { return inner_.FrameSize(); }
  SIZE ShownSize() const override { return inner_.ShownSize(); }
  void PlanCells(SIZE drawn) override { inner_.PlanCells(drawn); }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  bool LastFrameSpan(FrameSpan& span) const override { return inner_.LastFrameSpan(span); }
  void DescribeStreams(MovieSummary& summary) const override { inner_.DescribeStreams(summary); }
  void ExpectMoments(LONGLONG first, LONGLONG interval, int count) override {
    inner_.ExpectMoments(first, interval, count);
  }
  void Close() override { inner_.Close(); }

  double OpenSeconds() const;
  double FrameSeconds() const;
  int FramesAsked() const { return framesAsked_; }
  int FramesRead() const { return framesRead_; }

 private:
  FrameSource& inner_;
  LONGLONG openTicks_ = 0;
  LONGLONG frameTicks_ = 0;
  int framesAsked_ = 0;
  int framesRead_ = 0;
};
