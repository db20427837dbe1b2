#include "capture/CaptureWorker.h"

#include <algorithm>

#include "base/FileHelpers.h"
#include "base/HelperThread.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/SheetSaver.h"
#include "capture/StopRequest.h"
#include "capture/WorkerObserver.h"
#include "capture/WorkerWarning.h"
#include "imaging/BlankFrame.h"
#include "imaging/DibImage.h"
#include "imaging/Effects.h"
#include "imaging/Resampler.h"
#include "sheet/HeaderText.h"
#include "sheet/MovieSummary.h"
#include "sheet/SheetLayout.h"

namespace {

const char kCreateDibFailed[] = "error CreateDIB";
constexpr int kFrameBitCount = 32;
// How far past its moment a cell may look for a frame that is not blank: 10 s, and never more
// than a third of the way to the next cell, so the spacing stays even.
constexpr LONGLONG kBlankReach = 10 * kMediaTimePerSecond;
constexpr LONGLONG kBlankReachParts = 3;
// The step to the next frame when a source cannot say where its frame ends: one frame at 30 a
// second.
constexpr LONGLONG kBlindStep = kMediaTimePerSecond / 30;

}  // namespace

CaptureWorker::CaptureWorker(const MovieJob& job,
                             FrameSource& source,
                             SheetCanvas& sheet,
                             const std::atomic<StopRequest>& stopRequest)
    : job_(job), source_(source), sheet_(sheet), stopRequest_(stopRequest) {}

CaptureWorker::~CaptureWorker() {
  Join();
}

bool CaptureWorker::Start() {
  return thread_.Start(ThreadMain, this);
}

void CaptureWorker::Join() {
  thread_.Join();
}

unsigned __stdcall CaptureWorker::ThreadMain(void* worker) {
  static_cast<CaptureWorker*>(worker)->Run();
  return 0;
}

void CaptureWorker::Run() {
  const bool saved = MakeSheet();
  source_.Close();
  if (job_.observer)
    job_.observer->Finished(saved);
}

bool CaptureWorker::MakeSheet() {
  TextBuffer failure;
  if (!source_.Open(job_.moviePath.Chars(), failure)) {
    WorkerWarning(job_, failure.Chars());
    return false;
  }
  const SIZE frameSize = source_.FrameSize();
  DibImage frame;
  if (!frame.Create(frameSize.cx, frameSize.cy, kFrameBitCount, nullptr)) {
    WorkerWarning(job_, kCreateDibFailed);
    return false;
  }

  // Laid out for the picture as it is shown; the cells are scaled straight from the frames.
  SheetLayoutInput layoutInput = job_.layout;
  if (job_.everySeconds > 0)
    layoutInput.rows = IntervalRows(layoutInput.columns);
  const SIZE shownSize = source_.ShownSize();
  layoutInput.frameWidth = shownSize.cx;
  layoutInput.frameHeight = shownSize.cy;
  SheetLayout layout = ComputeSheetLayout(layoutInput);
  // A sheet whose size wraps or whose cells cannot be counted is one that cannot be created.
  if (!SheetCanBeMade(layout) || (job_.headerBand && !MeasureHeader(layout))) {
    WorkerWarning(job_, kCreateDibFailed);
    return false;
  }
  // Said before the work, not after it when the save fails.
  if (job_.naming.format == ImageFormat::kJpeg && !FitsJpeg(layout)) {
    WorkerWarning(job_, ProgramText::Get(IDS_TOO_LARGE_FOR_JPEG));
    return false;
  }
  source_.PlanCells({layout.drawnWidth, layout.drawnHeight});
  if (!sheet_.CreateBlack(layout.sheetWidth, layout.sheetHeight)) {
    WorkerWarning(job_, kCreateDibFailed);
    return false;
  }
  PaintHeader();
  if (job_.observer)
    job_.observer->SheetReady(layout.sheetWidth, layout.sheetHeight);

  SamplingPlanInput planInput;
  source_.SeekableRange(planInput.earliest, planInput.latest);
  planInput.useTimeWindow = job_.useTimeWindow;
  planInput.timeStart = job_.timeStart;
  planInput.timeEnd = job_.timeEnd;
  planInput.cellCount = CellCount(layout);
  const SamplingPlan plan = ComputeSamplingPlan(planInput);
  PrepareStamps(layout, planInput.latest);
  source_.ExpectMoments(plan.firstMoment, plan.interval, planInput.cellCount);
  switch (FillSheet(layout, plan, frame)) {
    case Filling::kStopped:
      return false;
    case Filling::kNothingRead:
      // An all-black sheet would be saved and reported as done.
      WorkerWarning(job_, ProgramText::Get(IDS_NO_VIDEO));
      return false;
    case Filling::kFilled:
      break;
  }
  return SaveSheet(job_, sheet_.Image());
}

int CaptureWorker::IntervalRows(int columns) {
  // The window's ends do not depend on the number of cells: planned for one.
  SamplingPlanInput window;
  source_.SeekableRange(window.earliest, window.latest);
  window.useTimeWindow = job_.useTimeWindow;
  window.timeStart = job_.timeStart;
  window.timeEnd = job_.timeEnd;
  window.cellCount = 1;
  const SamplingPlan plan = ComputeSamplingPlan(window);
  return RowsForInterval(plan.start, plan.end, job_.everySeconds, columns);
}

CaptureWorker::Filling CaptureWorker::FillSheet(const SheetLayout& layout,
                                                const SamplingPlan& plan,
                                                DibImage& frame) {
  // Two frames: the next is read while the helper scales the last and lands it on the sheet.
  DibImage second;
  const bool twoFrames = second.Create(frame.Width(), frame.Height(), kFrameBitCount, nullptr);
  DibImage* frames[2] = {&frame, twoFrames ? &second : &frame};
  HelperThread helper;
  stopped_ = false;
  int framesRead = 0;
  LONGLONG moment = plan.firstMoment;
  const LONGLONG reach = std::min(kBlankReach, plan.interval / kBlankReachParts);
  const int cellCount = CellCount(layout);
  for (int index = 0; index < cellCount; ++index) {
    const int column = index % layout.columns;
    // A row starts once the row before is all on the sheet.
    if (column == 0) {
      helper.Join();
      if (stopped_)
        return Filling::kStopped;
      if (job_.observer)
        job_.observer->RowStarted(CellPosition(layout, index).y - layout.offsetY);
    }
    if (stopRequest_.load(std::memory_order_relaxed) != StopRequest::kNone)
      return Filling::kStopped;
    DibImage& target = *frames[index % 2];
    if (!twoFrames)
      helper.Join();
    // A frame that cannot be read leaves its cell black; the next cell goes on as usual.
    LONGLONG time = moment;
    const bool read = ReadCell(moment, reach, target, time);
    framesRead += read ? 1 : 0;
    helper.Join();
    if (stopped_)
      return Filling::kStopped;
    pending_ = {&layout, &target, read, index, time};
    helper.Run(FinishCellOn, this);
    moment += plan.interval;
  }
  helper.Join();
  if (stopped_)
    return Filling::kStopped;
  AwaitPaint();
  return framesRead > 0 ? Filling::kFilled : Filling::kNothingRead;
}

bool CaptureWorker::ReadCell(LONGLONG moment, LONGLONG reach, DibImage& frame, LONGLONG& time) {
  if (!source_.FrameAt(moment, frame))
    return false;
  FrameSpan span;
  bool known = source_.LastFrameSpan(span);
  time = known ? span.start : moment;
  if (!job_.skipBlank || !BlankFrame::IsBlank(frame))
    return true;
  const LONGLONG firstTime = time;
  if (known && !source_.ReadsOnCheaply()) {
    if (SeekPicture(moment + reach, span, frame, time))
      return true;
    time = firstTime;
    return source_.FrameAt(moment, frame);
  }
  LONGLONG next = known ? span.end : moment + kBlindStep;
  while (next <= moment + reach &&
         stopRequest_.load(std::memory_order_relaxed) == StopRequest::kNone) {
    if (!source_.FrameAt(next, frame))
      break;
    known = source_.LastFrameSpan(span);
    if (!BlankFrame::IsBlank(frame)) {
      time = known ? span.start : next;
      return true;
    }
    const LONGLONG after = known ? span.end : next + kBlindStep;
    if (after <= next)
      break;
    next = after;
  }
  // Blank all the way: the frame of the moment stays.
  time = firstTime;
  return source_.FrameAt(moment, frame);
}

bool CaptureWorker::SeekPicture(LONGLONG limit, FrameSpan blank, DibImage& frame, LONGLONG& time) {
  // Out: frames at doubling distances after the blank one, until one is a picture.
  const LONGLONG step = std::max<LONGLONG>(blank.end - blank.start, 1);
  LONGLONG distance = 0;
  FrameSpan picture;
  for (;;) {
    if (blank.end > limit || stopRequest_.load(std::memory_order_relaxed) != StopRequest::kNone)
      return false;
    FrameSpan span;
    if (!source_.FrameAt(std::min(blank.end + distance, limit), frame) ||
        !source_.LastFrameSpan(span) || span.end <= blank.end)
      return false;
    if (!BlankFrame::IsBlank(frame)) {
      picture = span;
      break;
    }
    blank = span;
    distance = distance * 2 + step;
  }
  // Back: halve the stretch between the last blank frame and the picture until they meet.
  bool holdsPicture = true;
  while (blank.end < picture.start) {
    if (stopRequest_.load(std::memory_order_relaxed) != StopRequest::kNone)
      return false;
    FrameSpan span;
    if (!source_.FrameAt(blank.end + (picture.start - blank.end) / 2, frame) ||
        !source_.LastFrameSpan(span))
      return false;
    holdsPicture = !BlankFrame::IsBlank(frame);
    if (holdsPicture)
      picture = span;
    else if (span.end > blank.end)
      blank = span;
    else
      return false;
  }
  time = picture.start;
  return holdsPicture || source_.FrameAt(picture.start, frame);
}

bool CaptureWorker::MeasureHeader(SheetLayout& layout) {
  headerLines_.clear();
  // Without a font the sheet goes on without its header.
  if (!header_.SetUp(layout.sheetWidth))
    return true;
  MovieSummary summary;
  summary.fileName = job_.naming.movieName.Chars();
  if (FileExists(job_.moviePath.Chars()))
    summary.fileBytes = static_cast<int64_t>(FileSizeOf(job_.moviePath.Chars()));
  LONGLONG earliest = 0;
  LONGLONG latest = 0;
  source_.SeekableRange(earliest, latest);
  summary.duration = latest;
  const SIZE shown = source_.ShownSize();
  summary.width = shown.cx;
  summary.height = shown.cy;
  source_.DescribeStreams(summary);
  const std::vector<std::string> lines = HeaderText::Lines(summary);
  for (size_t line = 0; line < lines.size(); ++line) {
    const int index = static_cast<int>(line);
    const HeaderText::Measure measure = [this, index](const char* text) {
      return header_.Measure(index, text);
    };
    headerLines_.push_back(HeaderText::Shorten(lines[line], header_.Room(), measure));
  }
  return AddHeader(layout, header_.Height(static_cast<int>(headerLines_.size())));
}

void CaptureWorker::PaintHeader() {
  if (!headerLines_.empty())
    header_.Paint(sheet_.Image(), headerLines_);
}

void CaptureWorker::PrepareStamps(const SheetLayout& layout, LONGLONG latest) {
  stamping_ = false;
  if (!job_.stampTimes || !stamps_.SetUp(layout.drawnHeight))
    return;
  const StampText::Measure measure = [this](const char* text) { return stamps_.Measure(text); };
  stamping_ = StampText::FormFor(latest, stamps_.Room(layout.drawnWidth), measure, stampForm_);
}

void CaptureWorker::FinishCellOn(void* worker) {
  static_cast<CaptureWorker*>(worker)->FinishCell();
}

void CaptureWorker::FinishCell() {
  const PendingCell& pending = pending_;
  const SheetLayout& layout = *pending.layout;
  // Emptied first: a scaling that fails leaves no earlier cell behind to paste again.
  cell_.Release();
  if (pending.read) {
    resampler_.Resample(*pending.frame, cell_, layout.drawnWidth, layout.drawnHeight);
    if (cell_.Bitmap()) {
      ApplyEffect(cell_, job_.effect);
      // After the effect: the stamp stays legible on a blurred or tinted cell.
      if (stamping_) {
        const RECT whole = {0, 0, layout.drawnWidth, layout.drawnHeight};
        stamps_.Paint(cell_, whole, StampText::Format(pending.time, stampForm_).c_str(),
                      StampCorner::kBottomRight);
      }
    }
  }
  AwaitPaint();
  // A stop asked for while the cell before was painted keeps this one off the sheet.
  if (stopRequest_.load(std::memory_order_relaxed) != StopRequest::kNone) {
    stopped_ = true;
    return;
  }
  if (pending.read && cell_.Bitmap()) {
    const POINT at = CellPosition(layout, pending.cell);
    sheet_.Image().Paste(at.x, at.y, cell_, 0, 0, layout.drawnWidth, layout.drawnHeight);
  }
  ShowCell();
}

void CaptureWorker::ShowCell() {
  // A signal left over from a cell whose wait ran out must not cut the next wait short.
  if (job_.cellPainted)
    ResetEvent(job_.cellPainted);
  if (job_.observer)
    job_.observer->CellLanded();
  cellPostedAt_ = Clock::now();
  cellShowing_ = true;
}

void CaptureWorker::AwaitPaint() {
  // The preview shows every cell as it lands: the next cell lands once this one is painted, or
  // at most 50 ms after it was posted. Without word of the painting, the whole pause.
  if (!cellShowing_)
    return;
  cellShowing_ = false;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cellPostedAt_);
  const DWORD pause = job_.cellPauseMs;
  const DWORD rest = waited.count() >= pause ? 0 : pause - static_cast<DWORD>(waited.count());
  if (job_.cellPainted)
    WaitForSingleObject(job_.cellPainted, rest);
  else
    Sleep(rest);
}
