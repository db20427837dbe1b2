#include "capture/BoundedDirectShowSource.h"

// VFW_E_TIMEOUT
#include <vfwmsgs.h>

#include <atomic>
#include <cstring>

#include "base/ExclusiveLock.h"
#include "base/ScopedEvent.h"
#include "base/TextBuffer.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kFrameBitCount = 32;

// Process-wide by nature: a thread given up on outlives the source that started it.
std::atomic<int> stuckThreads{0};
std::atomic<bool> gaveUpInThisProcess{false};

// Waits for `event`, dispatching what reaches the thread meanwhile, as a COM apartment's thread
// should.
void WaitPumping(HANDLE event) {
  while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

const BoundedDirectShowSource::Limits BoundedDirectShowSource::kDefaultLimits = {8000, 5000, 5000};

// What the caller and the thread share. Each writes its half only while the other waits for it:
// the caller the request, before signalling `requested`; the thread the answer and its frame,
// before signalling `answered`. A caller that gave up touches none of it again.
struct BoundedDirectShowSource::Channel {
  ExclusiveLock lock;
  // Under the lock: the thread is finishing alone.
  bool givenUp = false;
  ScopedEvent requested;
  ScopedEvent answered;

  Request request = Request::kNone;
  TextBuffer path;
  LONGLONG moment = 0;

  bool result = false;
  TextBuffer failureText;
  DirectShowSource::Failure failure = DirectShowSource::Failure::kNone;
  SIZE frameSize = {0, 0};
  LONGLONG frameTime = 0;
  LONGLONG earliest = 0;
  LONGLONG latest = 0;
  DibImage frame;

  bool GivenUp() {
    ExclusiveLock::Guard held(lock);
    return givenUp;
  }
};

BoundedDirectShowSource::BoundedDirectShowSource(const Limits& limits) : limits_(limits) {}

BoundedDirectShowSource::~BoundedDirectShowSource() {
  Close();
}

int BoundedDirectShowSource::StuckThreads() {
  return stuckThreads.load();
}

bool BoundedDirectShowSource::GaveUpInThisProcess() {
  return gaveUpInThisProcess.load();
}

bool BoundedDirectShowSource::Open(const char* path, TextBuffer& failure) {
  Close();
  gaveUp_ = false;
  channel_ = std::make_shared<Channel>();
  if (!channel_->requested.Handle() || !channel_->answered.Handle()) {
    channel_.reset();
    failure_ = DirectShowSource::Failure::kSetUp;
    DirectShowSource::DescribeRenderFailure(HRESULT_FROM_WIN32(GetLastError()), failure);
    return false;
  }
  // The thread's own reference, which it lets go of when it ends.
  auto* threadsChannel = new std::shared_ptr<Channel>(channel_);
  if (!thread_.Start(ThreadMain, threadsChannel)) {
    delete threadsChannel;
    channel_.reset();
    failure_ = DirectShowSource::Failure::kSetUp;
    DirectShowSource::DescribeRenderFailure(HRESULT_FROM_WIN32(GetLastError()), failure);
    return false;
  }

  channel_->path.Assign(path);
  if (!Call(Request::kOpen, limits_.openMs)) {
    failure_ = DirectShowSource::Failure::kRender;
    DirectShowSource::DescribeRenderFailure(VFW_E_TIMEOUT, failure);
    return false;
  }
  const Channel& answer = *channel_;
  failure_ = answer.failure;
  if (!answer.result) {
    failure.Assign(answer.failureText.Chars());
    EndThread();
    return false;
  }
  frameSize_ = answer.frameSize;
  frameTime_ = answer.frameTime;
  earliest_ = answer.earliest;
  latest_ = answer.latest;
  return true;
}

void BoundedDirectShowSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = earliest_;
  latest = latest_;
}

bool BoundedDirectShowSource::FrameAt(LONGLONG moment, DibImage& frame) {
  if (!channel_)
    return false;
  const DibImage& own = channel_->frame;
  if (!frame.Bits() || !own.Bits() || frame.Width() != own.Width() ||
      frame.Height() != own.Height() || frame.Stride() != own.Stride())
    return false;
  channel_->moment = moment;
  haveSpan_ = false;
  if (!Call(Request::kFrameAt, limits_.frameMs) || !channel_->result)
    return false;
  std::memcpy(frame.Bits(), own.Bits(), static_cast<size_t>(own.Stride()) * own.Height());
  haveSpan_ = true;
  lastMoment_ = moment;
  return true;
}

bool BoundedDirectShowSource::LastFrameSpan(FrameSpan& span) const {
  return haveSpan_ && DirectShowSource::GridSpan(lastMoment_, frameTime_, span);
}

void BoundedDirectShowSource::Close() {
  EndThread();
  frameSize_ = {0, 0};
  frameTime_ = 0;
  haveSpan_ = false;
  earliest_ = latest_ = 0;
  failure_ = DirectShowSource::Failure::kNone;
}

void BoundedDirectShowSource::EndThread() {
  if (channel_) {
    channel_->request = Request::kClose;
    SetEvent(channel_->requested.Handle());
    if (!thread_.Wait(limits_.closeMs))
      GiveUp();
  }
  thread_.Detach();
  channel_.reset();
}

bool BoundedDirectShowSource::Call(Request request, DWORD limitMs) {
  channel_->request = request;
  SetEvent(channel_->requested.Handle());
  if (WaitForSingleObject(channel_->answered.Handle(), limitMs) == WAIT_OBJECT_0)
    return true;
  GiveUp();
  return false;
}

void BoundedDirectShowSource::GiveUp() {
  {
    ExclusiveLock::Guard held(channel_->lock);
    channel_->givenUp = true;
    gaveUpInThisProcess = true;
    ++stuckThreads;
  }
  // Wakes a thread that answered just too late and waits for its next request.
  SetEvent(channel_->requested.Handle());
  gaveUp_ = true;
  // Never joined: the call may not return for minutes.
  thread_.Detach();
  channel_.reset();
}

unsigned __stdcall BoundedDirectShowSource::ThreadMain(void* context) {
  const std::unique_ptr<std::shared_ptr<Channel>> held(
      static_cast<std::shared_ptr<Channel>*>(context));
  Channel& channel = **held;
  DirectShowSource source;
  for (;;) {
    WaitPumping(channel.requested.Handle());
    if (channel.GivenUp() || channel.request == Request::kClose)
      break;
    if (channel.request == Request::kOpen) {
      channel.result = source.Open(channel.path.Chars(), channel.failureText);
      channel.failure = source.LastFailure();
      channel.frameSize = source.FrameSize();
      channel.frameTime = source.FrameTime();
      source.SeekableRange(channel.earliest, channel.latest);
      if (channel.result)
        channel.frame.Create(channel.frameSize.cx, channel.frameSize.cy, kFrameBitCount, nullptr);
    } else if (channel.request == Request::kFrameAt) {
      channel.result = source.FrameAt(channel.moment, channel.frame);
    }
    if (channel.GivenUp())
      break;
    SetEvent(channel.answered.Handle());
  }
  // On this thread, where DirectShow's objects and COM were set up.
  source.Close();
  ExclusiveLock::Guard guard(channel.lock);
  if (channel.givenUp)
    --stuckThreads;
  return 0;
}
