#include "bench/WorkerRun.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "bench/ProgressWindow.h"
#include "capture/CaptureWorker.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/WorkerMessages.h"

namespace {

void CALLBACK EndMessageLoop(HWND, UINT, UINT_PTR, DWORD) {
  PostQuitMessage(0);
}

}  // namespace

WorkerRunResult RunWorkerOnce(MovieJob& job,
                              FrameSource& source,
                              const std::function<void()>& onSheetReady,
                              DWORD timeoutMs,
                              const char* program) {
  WorkerRunResult result;
  ProgressWindow window;
  if (!window.Create()) {
    std::fprintf(stderr, "%s: no message window\n", program);
    return result;
  }
  job.previewWindow = window.Handle();
  job.cellPainted = window.CellPainted();

  SheetCanvas sheet;
  std::atomic<uint8_t> stopRequest{kRunGoesOn};
  CaptureWorker worker(job, source, sheet, stopRequest);
  if (!worker.Start()) {
    std::fprintf(stderr, "%s: the worker thread did not start\n", program);
    return result;
  }
  const UINT_PTR watchdog = timeoutMs ? SetTimer(nullptr, 0, timeoutMs, EndMessageLoop) : 0;
  result.finished = window.WaitForJob(onSheetReady) != 0;
  if (watchdog)
    KillTimer(nullptr, watchdog);
  if (!result.finished)
    return result;
  // As the preview window lets go of the sheet once its movie is done.
  sheet.Release();
  result.saved = window.Saved();
  return result;
}
