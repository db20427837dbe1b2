#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "capture/CaptureWorker.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "capture/WorkerObserver.h"

class RunEventRelay;

// One movie of an unattended folder run made beside the one the preview shows, when the run
// makes several at once: its own job, sheet, frame source, stop request and worker, one movie
// after another. Nobody watches it fill; its worker's last word goes through the run's relay,
// tagged with the side job's slot. Run control fills the job and starts it, and lets the worker
// go once its end has been handed on; all of it on the user-interface thread.
class SideJob : private WorkerObserver {
 public:
  SideJob(int slot, RunEventRelay& relay, std::unique_ptr<FrameSource> source);
  // A worker still running is asked to stop and waited for.
  ~SideJob();
  SideJob(const SideJob&) = delete;
  SideJob& operator=(const SideJob&) = delete;

  // The job of the next movie, filled by run control while no worker runs.
  MovieJob& Job() { return job_; }
  // The queue entry the job is of.
  int32_t Entry() const { return entry_; }
  void SetEntry(int32_t entry) { entry_ = entry; }
  // Starts a worker on the job as it stands, with this side job as its observer; false when no
  // thread could be had.
  bool Start();
  // Whether a worker was started and not yet let go of.
  bool Busy() const { return worker_ != nullptr; }
  // Asks the worker to stop everything.
  void StopAll() { stopRequest_.store(StopRequest::kAll, std::memory_order_relaxed); }
  // Waits for the worker and lets it go, and frees the sheet. Safe when none runs.
  void Finish();

 private:
  // The worker's word: only its end is told on.
  void SheetReady(int, int) override {}
  void RowStarted(int) override {}
  void CellLanded() override {}
  void Finished(bool saved) override;
  // An unattended run has its answer given in advance; this is never asked.
  bool AllowOverwrite(const char*) override { return false; }

  const int slot_;
  RunEventRelay& relay_;
  std::unique_ptr<FrameSource> source_;
  MovieJob job_;
  int32_t entry_ = -1;
  SheetCanvas sheet_;
  std::atomic<StopRequest> stopRequest_{StopRequest::kNone};
  std::unique_ptr<CaptureWorker> worker_;
};
