#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Thread.h"
#include "capture/FrameSource.h"
#include "capture/StopRequest.h"
#include "imaging/DibImage.h"
#include "imaging/HeaderPainter.h"
#include "imaging/Resampler.h"
#include "imaging/StampPainter.h"
#include "sheet/StampText.h"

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
                const std::atomic<StopRequest>& stopRequest);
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
  // Everything between the open movie and the save. True when the sheet was saved; every failure
  // has been reported when it returns false.
  bool MakeSheet();
  enum class Filling { kFilled, kStopped, kNothingRead };
  // Every cell of the sheet, row by row, until a stop request.
  Filling FillSheet(const SheetLayout& layout, const SamplingPlan& plan, DibImage& frame);
  // The rows of a sheet with a cell every job_.everySeconds of the open movie's time window.
  int IntervalRows(int columns);
  // Reads the frame of the cell at `moment` into `frame`; with blank frames skipped, the first
  // frame after a blank one that is not blank, within `reach` of the moment, when there is one.
  // `time` is the frame's own time. False when nothing could be read.
  bool ReadCell(LONGLONG moment, LONGLONG reach, DibImage& frame, LONGLONG& time);
  // The same where every read is a seek: frames sampled at doubling distances after the `blank`
  // one up to `limit`, then the change from blank to picture narrowed down by halves, which finds
  // the frame a frame-by-frame search finds wherever the blank stretch is unbroken, in a few
  // reads. False when no picture lies within reach.
  bool SeekPicture(LONGLONG limit, FrameSpan blank, DibImage& frame, LONGLONG& time);
  // The band above the grid, painted on the new sheet; its height is made room for in `layout`.
  // False when the header was asked for but the sheet cannot take it.
  bool MeasureHeader(SheetLayout& layout);
  void PaintHeader();
  // Sets the stamps up for the sheet's cells; no stamps when they would not fit.
  void PrepareStamps(const SheetLayout& layout, LONGLONG latest);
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
  const std::atomic<StopRequest>& stopRequest_;
  using Clock = std::chrono::steady_clock;
  Clock::time_point cellPostedAt_;
  bool cellShowing_ = false;
  // The cell the helper finishes, and whether it found a stop request instead.
  struct PendingCell {
    const SheetLayout* layout;
    const DibImage* frame;
    bool read;
    int cell;
    LONGLONG time;
  };
  PendingCell pending_ = {};
  DibImage cell_;
  // Used by the helper only; its tables serve every cell of the sheet.
  Resampler resampler_;
  bool stopped_ = false;
  // The time stamps: set up per sheet, painted by the helper.
  StampPainter stamps_;
  StampText::Form stampForm_ = StampText::Form::kHoursMinutesSeconds;
  bool stamping_ = false;
  // The header's lines, shortened to fit, and their painter.
  std::vector<std::string> headerLines_;
  HeaderPainter header_;
  Thread thread_;
};
