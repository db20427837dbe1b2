#include <windows.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "base/ScopedEvent.h"
#include "capture/CaptureWorker.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFolder.h"

namespace {

constexpr int kGrid = 4;
constexpr int kCells = kGrid * kGrid;
constexpr SIZE kFrame = {64, 48};
// A grey no cell of a black sheet can have by chance.
constexpr BYTE kGrey = 200;

// A movie that opens but whose frames can be read only at some moments: the real engines get
// there only by chance (a file damaged after its header, a decoder that gives up), so the test
// stands in for them.
class PatchyFrameSource : public FrameSource {
 public:
  // The calls of FrameAt, counted from 0, that give a frame.
  explicit PatchyFrameSource(std::set<int> readable) : readable_(std::move(readable)) {}

  bool Open(const char*, TextBuffer&) override { return true; }
  SIZE FrameSize() const override { return kFrame; }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override {
    earliest = 0;
    latest = kClipLength;
  }
  bool FrameAt(LONGLONG moment, DibImage& frame) override {
    moments.push_back(moment);
    if (!readable_.count(static_cast<int>(moments.size()) - 1))
      return false;
    for (int y = 0; y < frame.Height(); ++y)
      std::memset(frame.PixelAddress(0, y), kGrey, static_cast<size_t>(frame.Width()) * 4);
    return true;
  }
  void Close() override { ++closes; }

  std::vector<LONGLONG> moments;
  int closes = 0;

 private:
  std::set<int> readable_;
};

// Every pixel of the rectangle has the frame's grey.
bool IsGrey(const DibImage& image, const RECT& area) {
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const BYTE* pixel = image.PixelAddress(x, y);
      if (!pixel || pixel[0] != kGrey || pixel[1] != kGrey || pixel[2] != kGrey)
        return false;
    }
  }
  return true;
}

struct PatchCase {
  const char* label;
  std::set<int> readable;
  bool quiet;
};

// A sheet of which no cell could be read is no contact sheet: the worker says so and saves
// nothing. One frame is enough for a sheet, black where the movie could not be read.
TEST(NothingReadTest, SheetIsSavedOnlyWhenACellWasRead) {
  WorkerBench bench("nothing-read");
  ASSERT_TRUE(bench.preview.hwnd);
  const TestFolder& output = bench.output;
  const PatchCase cases[] = {
      {"no cell read", {}, false},
      {"no cell read, quiet warnings", {}, true},
      {"only the last cell read", {kCells - 1}, false},
      {"three cells read, quiet warnings", {0, 5, 10}, true},
  };
  for (const PatchCase& row : cases) {
    SCOPED_TRACE(row.label);
    MovieJob job;
    bench.FillGridJob(job, output.PathOf("patchy.avi"), kGrid);
    job.quietWarnings = row.quiet;
    PatchyFrameSource source(row.readable);
    SheetCanvas sheet;
    const WorkerRun run = bench.Run(source, job, sheet);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1, source.closes);

    // Every cell was tried, at its own moment, whatever the ones before gave.
    ASSERT_EQ(static_cast<size_t>(kCells), source.moments.size());
    for (int cell = 0; cell < kCells; ++cell)
      EXPECT_EQ(ExpectedFrame(cell, kCells), FrameShownAt(source.moments[cell])) << cell;

    const bool saved = !row.readable.empty();
    const SIZE box = {kFrame.cx / 2, kFrame.cy / 2};
    EXPECT_EQ(
        SheetPosts({box.cx * kGrid, box.cy * kGrid}, kGrid, box.cy, kCells, kCells, saved ? 1 : 0),
        run.events);
    if (saved) {
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_EQ(std::vector<std::string>{"sheet.bmp"}, output.FileNames());
      EXPECT_TRUE(IsBmpOfSheet(output.PathOf("sheet.bmp"), sheet.Image()));
      for (int cell = 0; cell < kCells; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const LONG left = cell % kGrid * box.cx;
        const LONG top = cell / kGrid * box.cy;
        const RECT area = {left, top, left + box.cx, top + box.cy};
        if (row.readable.count(cell))
          EXPECT_TRUE(IsGrey(sheet.Image(), area));
        else
          EXPECT_TRUE(IsBlack(sheet.Image(), area));
      }
      ASSERT_TRUE(DeleteFileA(output.PathOf("sheet.bmp").c_str()));
    } else {
      EXPECT_TRUE(output.FileNames().empty()) << "an all-black sheet was saved";
      if (row.quiet) {
        EXPECT_TRUE(run.boxes.empty());
      } else {
        ASSERT_EQ(1u, run.boxes.size());
        ExpectWorkerWarning(run.boxes[0], kNoVideo);
      }
    }
  }
}

// A stop before any cell was read is the user's doing, not a movie without video: no warning.
TEST(NothingReadTest, StopBeforeAnyCellWasReadWarnsNothing) {
  WorkerBench bench("nothing-read-stopped");
  ASSERT_TRUE(bench.preview.hwnd);
  MovieJob job;
  bench.FillGridJob(job, bench.output.PathOf("patchy.avi"), kGrid);
  PatchyFrameSource source({});
  SheetCanvas sheet;
  const WorkerRun run = bench.Run(source, job, sheet, [&bench](const WorkerEvent& posted) {
    if (posted.kind == WorkerEvent::Kind::kCellLanded)
      bench.stop.store(StopRequest::kCurrentMovie);
  });
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.boxes.empty());
  const SIZE box = {kFrame.cx / 2, kFrame.cy / 2};
  EXPECT_EQ(SheetPosts({box.cx * kGrid, box.cy * kGrid}, kGrid, box.cy, 1, kCells, 0), run.events);
  EXPECT_TRUE(bench.output.FileNames().empty());
}

}  // namespace
