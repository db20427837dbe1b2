#include "bench/WorkerRun.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "capture/CaptureWorker.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "harness/RecordingObserver.h"

namespace {

// What a worker uses besides its job and source, kept together so that a worker that does not
// end can be left all of it.
struct WorkerParts {
  RecordingObserver observer;
  SheetCanvas sheet;
  std::atomic<StopRequest> stopRequest{StopRequest::kNone};
};

constexpr UINT kHungExitCode = 3;

}  // namespace

void EndHungProcess() {
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), kHungExitCode);
  for (;;)
    Sleep(INFINITE);
}

WorkerRunResult RunWorkerOnce(MovieJob& job,
                              FrameSource& source,
                              const std::function<void()>& onSheetReady,
                              DWORD timeoutMs,
                              const char* program) {
  WorkerRunResult result;
  auto parts = std::make_unique<WorkerParts>();
  parts->observer.onEvent = [onSheetReady](const WorkerEvent& event) {
    if (event.kind == WorkerEvent::Kind::kSheetReady && onSheetReady)
      onSheetReady();
  };
  job.observer = &parts->observer;
  job.cellPainted = parts->observer.CellPainted();

  auto worker = std::make_unique<CaptureWorker>(job, source, parts->sheet, parts->stopRequest);
  if (!worker->Start()) {
    std::fprintf(stderr, "%s: the worker thread did not start\n", program);
    return result;
  }
  result.finished = parts->observer.WaitForFinish(timeoutMs ? timeoutMs : INFINITE);
  if (!result.finished) {
    // The worker still runs on these parts and cannot be waited for: they are left to it, and
    // the caller ends the process.
    std::fprintf(stderr, "%s: the worker did not finish in %lu ms\n", program,
                 static_cast<unsigned long>(timeoutMs));
    worker.release();
    parts.release();
    return result;
  }
  worker->Join();
  // As the preview window lets go of the sheet once its movie is done.
  parts->sheet.Release();
  result.saved = parts->observer.Saved();
  return result;
}
