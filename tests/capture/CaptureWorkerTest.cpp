/*
 * Checks which frame each cell of a sheet shows and where, which effect it gets, how a stop
 * request ends a run and how the worker's thread starts and ends. Most tests go through Run and
 * then read the pixels of sheet_, with expected rectangles from CellGeometry and the number shown
 * in each frame telling which moment a cell got. stop_ is shared between the test, the event
 * callback and the worker, so a test that sets it puts it back to kNone. The last two tests build
 * a CaptureWorker themselves and so clear the observer and answer message boxes on their own.
 */
#include "capture/CaptureWorker.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "capture/DirectShowSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/Effects.h"
#include "tests/common/WindowDriving.h"

namespace {

// Set from another thread while the worker runs; being lock-free, neither side can hold the other
// up at it.
static_assert(std::atomic<StopRequest>::is_always_lock_free,
              "the stop request is a plain atomic byte");

const char kOutputFolderName[] = "worker-sheets";
constexpr DWORD kStartLimitMs = 30000;
constexpr DWORD kPumpSliceMs = 20;
// Long enough for anything the worker could still post after its last message.
constexpr DWORD kSettleMs = 200;

// A black cell box around its picture, with the picture's frame number and colour checked.
struct CellGeometry {
  // The box is the whole cell, drawn the picture inside it and offset the picture's top-left
  // corner within the box: a 176 x 320 portrait kept in 160 x 160 is drawn 88 x 160, at (160 - 88)
  // / 2 = 36 from the left.
  SIZE box;
  SIZE drawn;
  POINT offset;
  int columns;
  int rows;
};

// Cells are counted along the rows: in four columns of 176 x 99, cell 5 is column 1 of row 1 and
// starts at (176, 99). Right and bottom lie just outside the picture.
RECT PictureOf(const CellGeometry& geometry, int cell) {
  const LONG left = (cell % geometry.columns) * geometry.box.cx + geometry.offset.x;
  const LONG top = (cell / geometry.columns) * geometry.box.cy + geometry.offset.y;
  return {left, top, left + geometry.drawn.cx, top + geometry.drawn.cy};
}

RECT BoxOf(const CellGeometry& geometry, int cell) {
  const LONG left = (cell % geometry.columns) * geometry.box.cx;
  const LONG top = (cell / geometry.columns) * geometry.box.cy;
  return {left, top, left + geometry.box.cx, top + geometry.box.cy};
}

// The parts of the box that the picture leaves free stay black.
void ExpectBlackMargins(const DibImage& sheet, const RECT& box, const RECT& picture) {
  // Side strips run the full height and the others the full width, so the corners are covered.
  // Without margins the strips are empty areas, which IsBlack has to accept as black.
  EXPECT_TRUE(IsBlack(sheet, {box.left, box.top, picture.left, box.bottom}));
  EXPECT_TRUE(IsBlack(sheet, {picture.right, box.top, box.right, box.bottom}));
  EXPECT_TRUE(IsBlack(sheet, {box.left, box.top, box.right, picture.top}));
  EXPECT_TRUE(IsBlack(sheet, {box.left, picture.bottom, box.right, box.bottom}));
}

// A copy of part of a sheet, as a 24-bit image of its own.
void CopyArea(const DibImage& sheet, const RECT& area, DibImage& copy) {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(copy.Create(area.right - area.left, area.bottom - area.top, 24, nullptr));
  copy.Paste(0, 0, sheet, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// Compares row by row, because the two images may differ in stride, and takes three bytes a pixel,
// so both must be 24-bit. A missing pixel address counts as different, not as a match.
bool SameArea(const DibImage& sheet, const RECT& area, const DibImage& expected) {
  for (LONG y = area.top; y < area.bottom; ++y) {
    const BYTE* got = sheet.PixelAddress(area.left, y);
    const BYTE* want = expected.PixelAddress(0, y - area.top);
    if (!got || !want || std::memcmp(got, want, (area.right - area.left) * 3) != 0)
      return false;
  }
  return true;
}

class CaptureWorkerTest : public WorkerFixture {
 protected:
  CaptureWorkerTest() : WorkerFixture(kOutputFolderName) {}

  void FillJob(MovieJob& job, const char* movie) const {
    FillFileJob(job, TestMovie(movie), output_, observer_);
  }

  // One canvas serves the successive runs of a test, so pixels needed later must be copied out
  // before the next Run.
  const DibImage& Sheet() const { return sheet_.Image(); }

  std::string SheetPath(const char* extension) const { return output_ + "\\sheet" + extension; }
};

struct LayoutCase {
  const char* label;
  const char* movie;
  int width;
  int height;
  bool percent;
  bool keepAspect;
  CellGeometry geometry;
  SIZE sheet;
  bool showsFrames;
};

// Expected sizes worked out by hand from the cell size, the mode and the frame size.
const LayoutCase kLayoutCases[] = {
    {"MPEG-4 AVI 352x198, 50 % cells, 4 x 4",
     "bars352.avi",
     50,
     50,
     true,
     false,
     {{176, 99}, {176, 99}, {0, 0}, 4, 4},
     {704, 396},
     true},
    {"H.264 MP4 320x240 with B-frames, 50 % cells, 4 x 4",
     "bars320.mp4",
     50,
     50,
     true,
     false,
     {{160, 120}, {160, 120}, {0, 0}, 4, 4},
     {640, 480},
     true},
    {"H.264 Matroska 352x198, 176 x 99 pixel cells, 4 x 4",
     "bars352.mkv",
     176,
     99,
     false,
     false,
     {{176, 99}, {176, 99}, {0, 0}, 4, 4},
     {704, 396},
     true},
    {"MPEG-4 AVI 320x240 with a PCM sound track, 50 % cells, 2 x 2",
     "withsound.avi",
     50,
     50,
     true,
     false,
     {{160, 120}, {160, 120}, {0, 0}, 2, 2},
     {320, 240},
     true},
    {"WMV 320x240, 160 x 120 pixel cells, 4 x 4",
     "bars320.wmv",
     160,
     120,
     false,
     false,
     {{160, 120}, {160, 120}, {0, 0}, 4, 4},
     {640, 480},
     true},
    {"MPEG-4 AVI, 50 % cells, 3 x 1",
     "bars352.avi",
     50,
     50,
     true,
     false,
     {{176, 99}, {176, 99}, {0, 0}, 3, 1},
     {528, 99},
     true},
    {"one column of four rows: each row's top in sheet pixels before its cell",
     "bars352.avi",
     100,
     100,
     true,
     false,
     {{352, 198}, {352, 198}, {0, 0}, 1, 4},
     {352, 792},
     true},
    {"portrait 176x320 kept in 160 x 160 boxes: narrower, centred across",
     "portrait.avi",
     160,
     160,
     false,
     true,
     {{160, 160}, {88, 160}, {36, 0}, 2, 1},
     {320, 160},
     true},
    {"landscape 352x198 kept in 200 x 200 boxes: lower, centred down",
     "bars352.avi",
     200,
     200,
     false,
     true,
     {{200, 200}, {200, 112}, {0, 44}, 2, 1},
     {400, 200},
     true},
    {"keep aspect in 100 % boxes changes nothing",
     "bars320.mp4",
     100,
     100,
     true,
     true,
     {{320, 240}, {320, 240}, {0, 0}, 1, 1},
     {320, 240},
     true},
    {"one cell: the middle moment of the movie",
     "bars352.avi",
     100,
     100,
     true,
     false,
     {{352, 198}, {352, 198}, {0, 0}, 1, 1},
     {352, 198},
     true},
    {"keep aspect rounds the picture to nothing: black cells, still saved",
     "bars352.avi",
     1,
     100,
     false,
     true,
     {{1, 100}, {1, 0}, {0, 50}, 2, 1},
     {2, 100},
     false},
};

TEST_F(CaptureWorkerTest, EachCellShowsTheFrameAtItsMomentInItsPlace) {
  for (const LayoutCase& row : kLayoutCases) {
    SCOPED_TRACE(row.label);
    MovieJob job;
    FillJob(job, row.movie);
    job.layout.cellWidth = row.width;
    job.layout.cellHeight = row.height;
    job.layout.sizeInPercent = row.percent;
    job.layout.keepAspect = row.keepAspect;
    job.layout.columns = row.geometry.columns;
    job.layout.rows = row.geometry.rows;

    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    const int cells = row.geometry.columns * row.geometry.rows;
    EXPECT_EQ(SheetPosts(row.sheet, row.geometry.columns, row.geometry.box.cy, cells, cells, 1),
              run.events);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));

    ASSERT_EQ(row.sheet.cx, Sheet().Width());
    ASSERT_EQ(row.sheet.cy, Sheet().Height());
    EXPECT_EQ(3, Sheet().BytesPerPixel());
    for (int cell = 0; cell < cells; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const RECT picture = PictureOf(row.geometry, cell);
      const RECT box = BoxOf(row.geometry, cell);
      if (!row.showsFrames) {
        EXPECT_TRUE(IsBlack(Sheet(), box));
        continue;
      }
      EXPECT_EQ(ExpectedFrame(cell, cells), ReadFrameNumber(Sheet(), picture));
      EXPECT_TRUE(HasClipColourBelow(Sheet(), picture)) << "upside down or colours swapped";
      ExpectBlackMargins(Sheet(), box, picture);
    }
  }
}

// Wine seeks in MPEG program streams only coarsely: in this clip the cells got frames up to 16
// frames (0.64 s) away from their moments, always one of a few key frames. Which frame a cell
// shows is the platform's business; what is checked is that every cell shows a whole frame of
// the movie rather than staying black, and that the moments still go forward.
TEST_F(CaptureWorkerTest, MpegProgramStreamFillsEveryCell) {
  MovieJob job;
  FillJob(job, "bars352.mpg");
  job.layout.columns = 4;
  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(SheetPosts({704, 99}, 4, 99, 4, 4, 1), run.events);
  EXPECT_TRUE(run.boxes.empty());
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 4, 1};
  int previous = 0;
  for (int cell = 0; cell < 4; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const RECT picture = PictureOf(geometry, cell);
    const int frame = ReadFrameNumber(Sheet(), picture);
    // Equal numbers pass, since two moments may come out as the same key frame; starting from 0
    // also refuses a negative number.
    EXPECT_GE(frame, previous);
    EXPECT_LT(frame, 50);
    EXPECT_TRUE(HasClipColourBelow(Sheet(), picture));
    previous = frame;
  }
}

TEST_F(CaptureWorkerTest, TimeWindowMovesTheMomentsIntoIt) {
  MovieJob job;
  FillJob(job, "bars352.avi");
  job.useTimeWindow = true;
  job.timeStart = 1;
  // An end of 0, before the start, sets no end: the expected frames are worked out from the start
  // second alone.
  job.timeEnd = 0;
  job.layout.columns = 3;

  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(SheetPosts({528, 99}, 3, 99, 3, 3, 1), run.events);
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 3, 1};
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    EXPECT_EQ(ExpectedFrameInWindow(cell, 3, 1),
              ReadFrameNumber(Sheet(), PictureOf(geometry, cell)));
  }
}

// The effect of each entry of the main dialog's effect list, applied here to the picture taken
// without an effect.
void ApplyEffectByIndex(DibImage& image, int effect) {
  // Written with plain numbers instead of Effect's names, so the test notices when a name's value
  // moves. -1 and 0 reach default and leave the image as it is.
  switch (effect) {
    case 1:
      ToGrayscale(image);
      break;
    case 2:
      ToSepia(image);
      break;
    case 3:
      Convolve3x3(image, kSharpenKernel);
      break;
    case 4:
      Convolve3x3(image, kBlurKernel);
      break;
    case 5:
      StretchContrast(image, kContrastCut);
      break;
    default:
      break;
  }
}

TEST_F(CaptureWorkerTest, ChosenEffectIsAppliedToEveryCell) {
  // A quarter of 352 x 198 is 88 x 49.5, and the half pixel is dropped.
  const CellGeometry geometry = {{88, 49}, {88, 49}, {0, 0}, 2, 1};
  MovieJob job;
  FillJob(job, "bars352.avi");
  job.layout.cellWidth = 25;
  job.layout.cellHeight = 25;
  ASSERT_EQ(SheetPosts({176, 49}, 2, 49, 2, 2, 1), Run(job).events);
  DibImage plain[2];
  for (int cell = 0; cell < 2; ++cell)
    CopyArea(Sheet(), PictureOf(geometry, cell), plain[cell]);

  struct EffectCase {
    int index;
    const char* label;
    bool changesPicture;
  };
  const EffectCase effects[] = {
      {-1, "no selection: none", false},
      {1, "grayscale", true},
      {2, "sepia", true},
      {3, "sharpen", true},
      {4, "blur", true},
      {5, "contrast stretch", true},
  };
  for (const EffectCase& effect : effects) {
    SCOPED_TRACE(effect.label);
    // The job is reused with only the effect changed, so the frames are the same as in the plain
    // run; -1 is outside the list and has to act as no effect.
    job.effect = static_cast<Effect>(effect.index);
    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(SheetPosts({176, 49}, 2, 49, 2, 2, 1), run.events);
    for (int cell = 0; cell < 2; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const RECT picture = PictureOf(geometry, cell);
      DibImage expected;
      // A fresh copy for each effect, as effects change the image in place. The effect works on
      // the cell alone: blur or sharpen run over the whole sheet would mix neighbouring cells'
      // pixels along the seam.
      CopyArea(plain[cell], {0, 0, 88, 49}, expected);
      ApplyEffectByIndex(expected, effect.index);
      EXPECT_TRUE(SameArea(Sheet(), picture, expected));
      // Guards against an effect that does nothing on either side: where changesPicture is true
      // the areas must differ, and for -1 they must be the same.
      EXPECT_NE(effect.changesPicture, SameArea(Sheet(), picture, plain[cell]));
    }
  }
  // Grayscale leaves no colour at all.
  job.effect = Effect::kGrayscale;
  ASSERT_EQ(SheetPosts({176, 49}, 2, 49, 2, 2, 1), Run(job).events);
  const BYTE* field = Sheet().PixelAddress(44, 40);
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(field[0], field[1]);
  EXPECT_EQ(field[1], field[2]);
}

TEST_F(CaptureWorkerTest, StopRequestBeforeTheFirstCellSavesNothing) {
  for (StopRequest stop : {StopRequest::kCurrentMovie, StopRequest::kAll}) {
    SCOPED_TRACE("stop request " + std::to_string(static_cast<int>(stop)));
    MovieJob job;
    FillJob(job, "bars352.avi");
    // Set before Run, so the worker meets the request before its first cell. The sheet is still
    // created and announced, hence the black 352 x 99 sheet with 0 of 2 cells landed.
    stop_.store(stop);
    const WorkerRun run = Run(job);
    stop_.store(StopRequest::kNone);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SheetPosts({352, 99}, 2, 99, 0, 2, 0), run.events);
    EXPECT_TRUE(IsBlack(Sheet(), {0, 0, 352, 99}));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));
  }
}

TEST_F(CaptureWorkerTest, StopRequestDuringFillingEndsBeforeTheNextCell) {
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 3, 2};
  MovieJob job;
  FillJob(job, "bars352.avi");
  job.layout.columns = 3;
  job.layout.rows = 2;
  // The stop comes from the preview window's own thread, as the menu command would bring it,
  // as soon as the first cell is reported.
  const WorkerRun run = Run(job, IDOK, [this](const WorkerEvent& posted) {
    // The expected count of one landed cell holds only if this store is done before the worker
    // looks at the request again, so the observer's call has to finish before the worker goes on.
    if (posted.kind == WorkerEvent::Kind::kCellLanded)
      stop_.store(StopRequest::kCurrentMovie);
  });
  stop_.store(StopRequest::kNone);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(SheetPosts({528, 198}, 3, 99, 1, 6, 0), run.events);
  EXPECT_EQ(ExpectedFrame(0, 6), ReadFrameNumber(Sheet(), PictureOf(geometry, 0)));
  EXPECT_TRUE(IsBlack(Sheet(), BoxOf(geometry, 1))) << "the second cell came after the stop";
  EXPECT_TRUE(IsBlack(Sheet(), BoxOf(geometry, 5)));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));
}

// Start leaves this thread free at once, and the worker's own thread has ended once Join returns:
// nothing is told after Finished.
TEST_F(CaptureWorkerTest, StartRunsTheJobOnAThreadOfItsOwn) {
  MovieJob job;
  FillJob(job, "bars352.avi");
  DirectShowSource source;
  observer_.Clear();
  // Answers a message box with OK, so an unexpected warning cannot hold the worker up; Stop hands
  // back the boxes met, and none are expected.
  MessageBoxAnswerer answerer(IDOK, {preview_.hwnd});
  {
    CaptureWorker worker(job, source, sheet_, stop_);
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()) << "a second thread started over the first";
    // A zero wait only polls, so this has to come straight after Start, while the job still runs.
    EXPECT_FALSE(observer_.WaitForFinish(0)) << "the job was done before Start returned";
    EXPECT_TRUE(observer_.WaitForFinish(kStartLimitMs));
    worker.Join();
    const std::vector<WorkerEvent> atJoin = observer_.Events();
    // Nothing may follow the last event, even after a while.
    Sleep(kSettleMs);
    EXPECT_EQ(atJoin, observer_.Events());
  }
  EXPECT_TRUE(answerer.Stop().empty());
  EXPECT_EQ(SheetPosts({352, 99}, 2, 99, 2, 2, 1), observer_.Events());
  EXPECT_EQ(ExpectedFrame(1, 2), ReadFrameNumber(Sheet(), {176, 0, 352, 99}));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));
}

// A worker object that goes while its thread runs waits for the thread first.
TEST_F(CaptureWorkerTest, AWorkerGoingAwayWaitsForItsThread) {
  MovieJob job;
  FillJob(job, "bars352.avi");
  // Sixteen cells keep the thread busy long enough to be still running when the block ends.
  job.layout.columns = 4;
  job.layout.rows = 4;
  DirectShowSource source;
  observer_.Clear();
  MessageBoxAnswerer answerer(IDOK, {preview_.hwnd});
  {
    // No Join here: the end of the block destroys the worker with its thread running, and the
    // destructor must wait, so the zero wait after it finds the job finished.
    CaptureWorker worker(job, source, sheet_, stop_);
    ASSERT_TRUE(worker.Start());
  }
  EXPECT_TRUE(observer_.WaitForFinish(0)) << "the worker object went before its thread ended";
  EXPECT_TRUE(answerer.Stop().empty());
}

}  // namespace
