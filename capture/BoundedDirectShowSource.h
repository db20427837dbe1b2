#pragma once
#include <windows.h>

#include <memory>

#include "base/Thread.h"
#include "capture/DirectShowSource.h"
#include "capture/FrameSource.h"

// DirectShowSource on a thread of its own, every call bounded in time. A DirectShow call cannot
// be cancelled (a damaged movie can keep one busy for minutes), so a call that outlasts its bound
// is given up on: its thread is left to finish alone with everything it touches (its COM
// apartment, its graph, its picture, its copy of the path), lets go of them itself whenever the
// call returns, and never writes into the caller's frame. The source then reads nothing more of
// the movie until the next Open.
class BoundedDirectShowSource : public FrameSource {
 public:
  // How long each kind of call may take, in milliseconds.
  struct Limits {
    // Graph building and RenderFile: about 1 s for a small movie, 3 s for the process's first.
    DWORD openMs;
    // One cue; DirectShowSource waits 3 s for it, then stops the graph.
    DWORD frameMs;
    // Letting go of the graph.
    DWORD closeMs;
  };
  static const Limits kDefaultLimits;

  explicit BoundedDirectShowSource(const Limits& limits = kDefaultLimits);
  ~BoundedDirectShowSource() override;

  // A movie that does not open in time fails with "DirectShow error 0x8004022e" (VFW_E_TIMEOUT).
  bool Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override { return frameSize_; }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  bool LastFrameSpan(FrameSpan& span) const override;
  // Every frame is a seek and a cue of the graph.
  bool ReadsOnCheaply() const override { return false; }
  void Close() override;

  DirectShowSource::Failure LastFailure() const { return failure_; }
  // Whether a call on the movie opened last ran out of time (kept after Close).
  bool GaveUp() const { return gaveUp_; }
  // Threads given up on in this process that have not finished yet.
  static int StuckThreads();
  // Whether any call was given up on in this process, finished since or not: the decoder it ran
  // in may have been left in a state that crashes the process when the libraries are unloaded.
  static bool GaveUpInThisProcess();

 private:
  enum class Request { kNone, kOpen, kFrameAt, kClose };
  struct Channel;
  // Hands the thread `request` and waits `limitMs` for the answer; false, with the thread given
  // up on, when none came.
  bool Call(Request request, DWORD limitMs);
  // Leaves the thread behind, counted among the stuck ones.
  void GiveUp();
  // Asks the thread to let go of the movie and end, and waits for it within the close limit.
  void EndThread();
  static unsigned __stdcall ThreadMain(void* channel);

  Limits limits_;
  // Shared with the thread, which keeps it alive after being given up on.
  std::shared_ptr<Channel> channel_;
  Thread thread_;
  SIZE frameSize_ = {0, 0};
  LONGLONG frameTime_ = 0;
  LONGLONG lastMoment_ = 0;
  bool haveSpan_ = false;
  LONGLONG earliest_ = 0;
  LONGLONG latest_ = 0;
  DirectShowSource::Failure failure_ = DirectShowSource::Failure::kNone;
  bool gaveUp_ = false;
};
