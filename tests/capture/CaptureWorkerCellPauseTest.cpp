#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "WorkerTestSupport.h"
#include "base/ScopedEvent.h"
#include "base/ScopedHandle.h"
#include "base/TextBuffer.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFolder.h"

namespace {

constexpr int kGrid = 3;
constexpr int kCells = kGrid * kGrid;
constexpr SIZE kFrame = {60, 40};
constexpr BYTE kGrey = 180;

// Grey frames; it signals each call so the preview can see reading go on during its paint.
class SignallingFrameSource : public FrameSource {
 public:
  bool Open(const char*, TextBuffer&) override { return true; }
  SIZE FrameSize() const override { return kFrame; }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override {
    earliest = 0;
    latest = kClipLength;
  }
  bool FrameAt(LONGLONG, DibImage& frame) override {
    for (int y = 0; y < frame.Height(); ++y)
      std::memset(frame.PixelAddress(0, y), kGrey, static_cast<size_t>(frame.Width()) * 4);
    calls.fetch_add(1);
    SetEvent(called.Handle());
    return true;
  }
  void Close() override {}

  std::atomic<int> calls{0};
  ScopedEvent called;
};

// The cells of the sheet that are no longer black, in order.
int CellsOnTheSheet(const DibImage& sheet) {
  const SIZE box = {kFrame.cx / 2, kFrame.cy / 2};
  int cells = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const LONG left = cell % kGrid * box.cx;
    const LONG top = cell / kGrid * box.cy;
    if (!IsBlack(sheet, {left, top, left + box.cx, top + box.cy}))
      ++cells;
  }
  return cells;
}

// While the preview paints a cell, the worker already reads the next frame, but the next cell
// lands on the sheet only once the paint is done: every cell is shown as it lands, and the
// pause costs no reading time. The paint happens on a thread of its own, as the preview's does
// on the user-interface thread, and signals the job's event when done.
TEST(CellPauseTest, TheNextFrameIsReadDuringThePaintAndLandsAfterIt) {
  WorkerBench bench("cell-pause");
  ASSERT_TRUE(bench.preview.hwnd);
  MovieJob job;
  bench.FillGridJob(job, bench.output.PathOf("grey.avi"), kGrid);
  ScopedEvent painted;
  job.cellPainted = painted.Handle();
  // The worker waits for every paint however slowly the machine runs the painter, so what the
  // painter sees depends on the order of events alone.
  job.cellPauseMs = kWorkerRunLimitMs;
  ScopedHandle landed(CreateSemaphoreA(nullptr, 0, kCells, nullptr));
  ASSERT_TRUE(landed.Handle());
  SignallingFrameSource source;
  SheetCanvas sheet;
  struct Seen {
    int cellsOnSheet;
    int framesRead;
  };
  std::vector<Seen> seen;
  std::thread painter([&] {
    for (int cell = 0; cell < kCells; ++cell) {
      if (WaitForSingleObject(landed.Handle(), kWorkerRunLimitMs) != WAIT_OBJECT_0)
        return;
      // The paint of cell k: the worker may read frame k + 1 meanwhile.
      if (cell + 1 < kCells) {
        while (source.calls.load() < cell + 2 &&
               WaitForSingleObject(source.called.Handle(), kWorkerRunLimitMs) == WAIT_OBJECT_0) {
        }
      }
      seen.push_back({CellsOnTheSheet(sheet.Image()), source.calls.load()});
      SetEvent(painted.Handle());
    }
  });
  const WorkerRun run = bench.Run(source, job, sheet, [&](const WorkerEvent& told) {
    if (told.kind == WorkerEvent::Kind::kCellLanded)
      ReleaseSemaphore(landed.Handle(), 1, nullptr);
  });
  painter.join();
  ASSERT_TRUE(run.ended);
  ASSERT_EQ(static_cast<size_t>(kCells), seen.size());
  for (int cell = 0; cell < kCells; ++cell) {
    SCOPED_TRACE("paint of cell " + std::to_string(cell));
    EXPECT_EQ(cell + 1, seen[cell].cellsOnSheet)
        << "a cell landed before the one before was painted";
    EXPECT_GE(seen[cell].framesRead, cell + 1 < kCells ? cell + 2 : kCells)
        << "the next frame was not read during the paint";
  }
  EXPECT_EQ(1u, bench.output.FileNames().size());
}

}  // namespace
