#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/ScopedHandle.h"
#include "imaging/DibImage.h"
#include "imaging/Resampler.h"

class FrameSource;
struct MovieJob;
struct SamplingPlan;
struct SheetLayout;
class SheetCanvas;

// Turns one movie into a contact sheet on its own thread: opens it through a frame source,
// fills the sheet cell by cell, saves it, and tells the job's observer (see WorkerObserver.h),
// Finished last. It works only from its job, read before it started, and tests the stop request
// before every cell. The thread is the object's own: it is waited for before the object, and
// with it the job, the sheet and the source it uses, may go.
class CaptureWorker {
 public:
  CaptureWorker(const MovieJob& job,
                FrameSource& source,
                SheetCanvas& sheet,
                const std::atomic<uint8_t>& stopRequest);
  // Waits for the thread.
  ~CaptureWorker();
  CaptureWorker(const CaptureWorker&) = delete;
  CaptureWorker& operator=(const CaptureWorker&) = delete;

  // Runs the job on a new thread; false when no thread could be had, or one runs already.
  bool Start();
  // Waits until the thread has ended. Safe when none was started.
  void Join();
  // The whole job on the calling thread; Finished has been told when it returns.
  void Run();

 private:
  static unsigned __stdcall ThreadMain(void* worker);
  // Everything between the open movie and the save. 1 when the sheet was saved; every failure
  // has been reported when it returns 0.
  int MakeSheet();
  enum class Filling { kFilled, kStopped, kNothingRead };
  // Every cell of the sheet, row by row, until a stop request.
  Filling FillSheet(const SheetLayout& layout, const SamplingPlan& plan, DibImage& frame);
  // What follows the reading of a cell, on the helper thread while the next frame is read: the
  // scaling and effect, the wait for the cell before to be painted, the paste and the post.
  static void FinishCellOn(void* worker);
  void FinishCell();
  // Posts the cell just pasted, and waits for the preview to have painted the last one posted,
  // 50 ms after the post at the most.
  void ShowCell();
  void AwaitPaint();

  const MovieJob& job_;
  FrameSource& source_;
  SheetCanvas& sheet_;
  const std::atomic<uint8_t>& stopRequest_;
  using Clock = std::chrono::steady_clock;
  Clock::time_point cellPostedAt_;
  bool cellShowing_ = false;
  // The cell the helper finishes, and whether it found a stop request instead.
  struct PendingCell {
    const SheetLayout* layout;
    const DibImage* frame;
    bool read;
    int row;
    int column;
  };
  PendingCell pending_ = {};
  DibImage cell_;
  // Used by the helper only; its tables serve every cell of the sheet.
  Resampler resampler_;
  bool stopped_ = false;
  ScopedHandle thread_;
};
