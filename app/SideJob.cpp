/*
 * Runs one movie at a time on a worker thread: Start launches it, its end goes to the relay with
 * the slot, and Finish must let it go before Start accepts another.
 */
#include "app/SideJob.h"

#include <new>
#include <utility>

#include "app/RunEventRelay.h"

SideJob::SideJob(int slot, RunEventRelay& relay, std::unique_ptr<FrameSource> source)
    : slot_(slot), relay_(relay), source_(std::move(source)) {}

SideJob::~SideJob() {
  // Comes first, or the join in Finish could wait out the whole movie.
  StopAll();
  Finish();
}

bool SideJob::Start() {
  if (worker_ || !source_)
    return false;
  // Clears a StopAll left from the previous movie before the new worker sees it.
  stopRequest_.store(StopRequest::kNone, std::memory_order_relaxed);
  job_.observer = this;
  // Nothing paints its cells, so nothing is waited for between them.
  job_.cellPainted = nullptr;
  job_.cellPauseMs = 0;
  worker_.reset(new (std::nothrow) CaptureWorker(job_, *source_, sheet_, stopRequest_));
  if (worker_ && worker_->Start())
    return true;
  worker_.reset();
  return false;
}

void SideJob::Finish() {
  if (!worker_)
    return;
  worker_->Join();
  worker_.reset();
  sheet_.Release();
}

void SideJob::Finished(bool saved) {
  relay_.SideJobFinished(slot_, saved);
}
