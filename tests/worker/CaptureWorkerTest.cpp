/*
 * Runs the capture worker on small test movies and checks the sheet it leaves in SheetImage, the
 * titles it showed and the file it saved. The fixture first puts the shared globals back to a
 * known state; a test then fills a WorkerFields, hands it over with SetFields and calls RunWorker,
 * whose result is read once the run has ended. Pictures are found on the sheet through a
 * CellGeometry, and frame numbers read from them tell which moment of the movie a cell shows.
 * SheetImage, AppSettings and StopRequest are shared with the worker, so the order of these steps
 * matters.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "app/AppSettings.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunState.h"
#include "sheet/SheetLock.h"

namespace {

const char kOutputFolderName[] = "worker-sheets";

// A black cell box around its picture, with the picture's frame number and colour checked.
struct CellGeometry {
  // Size of a whole cell; cells lie edge to edge, so the sheet measures columns times cx by rows
  // times cy.
  SIZE box;
  SIZE drawn;
  // Distance of the picture from the top left corner of its own box, not of the sheet.
  POINT offset;
  int columns;
  int rows;
};

// Cells are numbered from 0 along each row. With four columns of 176 x 99, cell 5 is in column 1
// of row 1, so its picture starts at (176, 99) and ends before (352, 198). For the portrait case,
// cell 1 starts at 160 + 36 = 196.
RECT PictureOf(const CellGeometry& geometry, int cell) {
  const LONG left = (cell % geometry.columns) * geometry.box.cx + geometry.offset.x;
  const LONG top = (cell / geometry.columns) * geometry.box.cy + geometry.offset.y;
  return {left, top, left + geometry.drawn.cx, top + geometry.drawn.cy};
}

// As PictureOf, without the offset and with the full cell size; the two agree when the picture
// fills its box.
RECT BoxOf(const CellGeometry& geometry, int cell) {
  const LONG left = (cell % geometry.columns) * geometry.box.cx;
  const LONG top = (cell / geometry.columns) * geometry.box.cy;
  return {left, top, left + geometry.box.cx, top + geometry.box.cy};
}

// The parts of the box that the picture leaves free stay black.
void ExpectBlackMargins(const DibImage& sheet, const RECT& box, const RECT& picture) {
  // Four strips around the picture, overlapping in the corners. For 88 x 160 in a 160 x 160 box
  // the left and right strips are 36 wide and the others are empty; an empty strip has to count as
  // black, or cells without margins would fail.
  EXPECT_TRUE(IsBlack(sheet, {box.left, box.top, picture.left, box.bottom}));
  EXPECT_TRUE(IsBlack(sheet, {picture.right, box.top, box.right, box.bottom}));
  EXPECT_TRUE(IsBlack(sheet, {box.left, box.top, box.right, picture.top}));
  EXPECT_TRUE(IsBlack(sheet, {box.left, picture.bottom, box.right, box.bottom}));
}

// Builds the expected window title, such as head + "[704x396] bars352.avi". The size is that of
// the whole sheet, not of a cell.
std::string Title(const char* head, SIZE sheet, const char* movie) {
  return std::string(head) + "[" + std::to_string(sheet.cx) + "x" + std::to_string(sheet.cy) +
         "] " + movie;
}

// A copy of part of a sheet, as a 24-bit image of its own.
void CopyArea(const DibImage& sheet, const RECT& area, DibImage& copy) {
  // The ASSERT is why this returns nothing and fills a parameter: it can only leave a void
  // function, and it does not stop the calling test.
  ASSERT_EQ(1, copy.Create(area.right - area.left, area.bottom - area.top, 24, nullptr));
  copy.Paste(0, 0, sheet, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// Compares an area of the sheet with an image that starts at its own (0, 0). A pixel outside
// either image counts as a difference.
bool SameArea(const DibImage& sheet, const RECT& area, const DibImage& expected) {
  for (LONG y = area.top; y < area.bottom; ++y) {
    // The address is asked for again in each row, because padding and row order in memory may
    // differ between the two images. Only the visible pixels are compared, 3 bytes each: 88 * 3 =
    // 264 for an 88 pixel row.
    const BYTE* got = sheet.PixelAddress(area.left, y);
    const BYTE* want = expected.PixelAddress(0, y - area.top);
    if (!got || !want || std::memcmp(got, want, (area.right - area.left) * 3) != 0)
      return false;
  }
  return true;
}

class CaptureWorkerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so missing movies give one clear
  // message.
  void SetUp() override {
    ASSERT_FALSE(TestMovie("").empty())
        << "PINDAREL_TEST_MOVIES names no folder: scripts/test.sh makes the movies and sets it";
    PrepareWindows();
    // The worker and other tests use these same globals; without the reset, a stop or a time
    // window left by one test would change the next.
    StopRequest.store(kRunGoesOn);
    FolderRun = 0;
    AppSettings.OptionFlags = 0;
    AppSettings.TimeStart = 0;
    AppSettings.TimeEnd = 0;
    output_ = WorkingFolder() + "\\" + kOutputFolderName;
    // The result is not looked at, since a folder that already exists serves as well.
    CreateDirectoryA(output_.c_str(), nullptr);
  }

  void TearDown() override {
    // Both kinds are tried whichever was saved, and a missing file does no harm. The files go
    // before the folder because RemoveDirectoryA removes only an empty one.
    DeleteFileA(SheetPath(".bmp").c_str());
    DeleteFileA(SheetPath(".jpg").c_str());
    RemoveDirectoryA(output_.c_str());
  }

  // Sets the input and the folder and leaves the other fields at their defaults, which give two 50
  // % cells side by side: 352 x 99 for a 352 x 198 movie.
  WorkerFields Fields(const char* movie) const {
    WorkerFields fields;
    fields.input = TestMovie(movie);
    fields.outputFolder = output_;
    return fields;
  }

  std::string SheetPath(const char* extension) const { return output_ + "\\sheet" + extension; }

  std::string output_;
};

// One run with its expected layout. With keepAspect the picture is fitted into the box, rounded
// down and centred: 352 x 198 in 200 x 200 gives a height of 200 * 198 / 352 = 112 and an offset
// of (200 - 112) / 2 = 44. In a 1 x 100 box the height comes to 198 / 352, which rounds to 0.
struct LayoutCase {
  const char* label;
  const char* movie;
  int width;
  int height;
  // Tells how width and height are read: as percent of the frame size when true, as pixels when
  // false.
  bool percent;
  bool keepAspect;
  CellGeometry geometry;
  SIZE sheet;
  // False when the picture has no height, so there is no frame number to look for.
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
    WorkerFields fields = Fields(row.movie);
    fields.width = row.width;
    fields.height = row.height;
    fields.percent = row.percent;
    fields.keepAspect = row.keepAspect;
    fields.columns = row.geometry.columns;
    fields.rows = row.geometry.rows;
    SetFields(fields);

    const WorkerRun run = RunWorker();
    // Fatal, because a run that has not ended could still be changing the sheet read below.
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1, run.finishedCount);
    EXPECT_EQ(1u, run.saved);
    EXPECT_EQ(0, run.finishedLParam);
    EXPECT_TRUE(run.boxes.empty());
    // The full list in order: an extra, missing or repeated title fails too. The size is known
    // only from the second title on.
    const std::vector<std::string> titles = {kStartingTitle,
                                             Title(kFillingTitleHead, row.sheet, row.movie),
                                             Title(kSavedTitleHead, row.sheet, row.movie)};
    EXPECT_EQ(titles, run.titles);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));

    ASSERT_EQ(row.sheet.cx, SheetImage.Width());
    ASSERT_EQ(row.sheet.cy, SheetImage.Height());
    EXPECT_EQ(3, SheetImage.BytesPerPixel());
    const int cells = row.geometry.columns * row.geometry.rows;
    for (int cell = 0; cell < cells; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const RECT picture = PictureOf(row.geometry, cell);
      const RECT box = BoxOf(row.geometry, cell);
      if (!row.showsFrames) {
        // With nothing drawn, the whole box has to be black, not just the margins.
        EXPECT_TRUE(IsBlack(SheetImage, box));
        continue;
      }
      // The expected frame depends on the number of cells as well as on the cell, since the
      // moments are spread over the whole movie.
      EXPECT_EQ(ExpectedFrame(cell, cells), ReadFrameNumber(SheetImage, picture));
      EXPECT_TRUE(HasClipColourBelow(SheetImage, picture)) << "upside down or colours swapped";
      ExpectBlackMargins(SheetImage, box, picture);
    }
  }
}

// Wine seeks in MPEG program streams only coarsely: in this clip the cells got frames up to 16
// frames (0.64 s) away from their moments, always one of a few key frames. Which frame a cell
// shows is the platform's business; what is checked is that every cell shows a whole frame of
// the movie rather than staying black, and that the moments still go forward.
TEST_F(CaptureWorkerTest, MpegProgramStreamFillsEveryCell) {
  WorkerFields fields = Fields("bars352.mpg");
  fields.columns = 4;
  SetFields(fields);
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1u, run.saved);
  EXPECT_TRUE(run.boxes.empty());
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 4, 1};
  // Equal frames are allowed, since two moments may land on the same key frame; starting at 0 also
  // makes a negative reading fail.
  int previous = 0;
  for (int cell = 0; cell < 4; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const RECT picture = PictureOf(geometry, cell);
    const int frame = ReadFrameNumber(SheetImage, picture);
    EXPECT_GE(frame, previous);
    EXPECT_LT(frame, 50);
    EXPECT_TRUE(HasClipColourBelow(SheetImage, picture));
    previous = frame;
  }
}

TEST_F(CaptureWorkerTest, TimeWindowMovesTheMomentsIntoIt) {
  AppSettings.TimeStart = 1;
  AppSettings.TimeEnd = 0;
  WorkerFields fields = Fields("bars352.avi");
  // The times set above take part only with this switch on.
  fields.timeWindow = true;
  fields.columns = 3;
  SetFields(fields);

  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1u, run.saved);
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 3, 1};
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    // Arguments are the cell, the number of cells and the start of the window, matching TimeStart.
    EXPECT_EQ(ExpectedFrameInWindow(cell, 3, 1),
              ReadFrameNumber(SheetImage, PictureOf(geometry, cell)));
  }
}

// The effect of each combo box entry, applied here to the picture taken without an effect.
void ApplyEffectByIndex(DibImage& image, int effect) {
  // The case numbers are positions in the combo box, and -1, no selection, falls through to
  // default. The results are compared byte for byte with the worker's, so kernels and numbers here
  // have to stay in step with those it uses.
  switch (effect) {
    case 1:
      image.ToGrayscale();
      break;
    case 2:
      image.ToSepia();
      break;
    case 3:
      image.Convolve3x3(SharpenKernel, 6);
      break;
    case 4:
      image.Convolve3x3(BlurKernel, 5);
      break;
    case 5:
      image.StretchContrast(16);
      break;
    default:
      break;
  }
}

TEST_F(CaptureWorkerTest, ChosenEffectIsAppliedToEveryCell) {
  // A quarter of 352 x 198 is 88 x 49.5, and the half pixel is dropped.
  const CellGeometry geometry = {{88, 49}, {88, 49}, {0, 0}, 2, 1};
  WorkerFields fields = Fields("bars352.avi");
  fields.width = 25;
  fields.height = 25;
  SetFields(fields);
  // This first run has no effect chosen and gives the reference pictures; they are copied because
  // each later run overwrites SheetImage.
  ASSERT_EQ(1u, RunWorker().saved);
  DibImage plain[2];
  for (int cell = 0; cell < 2; ++cell)
    CopyArea(SheetImage, PictureOf(geometry, cell), plain[cell]);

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
    fields.effect = effect.index;
    SetFields(fields);
    const WorkerRun run = RunWorker();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1u, run.saved);
    for (int cell = 0; cell < 2; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const RECT picture = PictureOf(geometry, cell);
      DibImage expected;
      // A fresh copy for each effect, since effects change an image in place. The cell is filtered
      // as an image of its own, so a worker that filtered the finished sheet would differ at the
      // seam, where the kernel reaches into the next cell.
      CopyArea(plain[cell], {0, 0, 88, 49}, expected);
      ApplyEffectByIndex(expected, effect.index);
      EXPECT_TRUE(SameArea(SheetImage, picture, expected));
      // Guards against an effect that does nothing on both sides: a changed picture must not equal
      // the plain one, and without an effect it must.
      EXPECT_NE(effect.changesPicture, SameArea(SheetImage, picture, plain[cell]));
    }
  }
  // Grayscale leaves no colour at all.
  fields.effect = 1;
  SetFields(fields);
  ASSERT_EQ(1u, RunWorker().saved);
  // A pixel halfway across the first cell and near its bottom; its three bytes are the colour
  // channels, which are equal in a grey.
  const BYTE* field = SheetImage.PixelAddress(44, 40);
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(field[0], field[1]);
  EXPECT_EQ(field[1], field[2]);
}

TEST_F(CaptureWorkerTest, PreviewScrollsToEachRowAsItStarts) {
  WorkerFields fields = Fields("bars352.avi");
  // Full-size cells in one column make the sheet 4 * 198 = 792 high, so that the preview has to
  // scroll.
  fields.width = 100;
  fields.height = 100;
  fields.columns = 1;
  fields.rows = 4;
  SetFields(fields);
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1u, run.saved);

  RECT client;
  GetClientRect(ThePreviewWindow.hwnd, &client);
  // The system keeps the position at most at max - page + 1 = sheet height - client height.
  const int lastPosition = 4 * 198 - client.bottom;
  // The third row starts at 396. If the preview could not scroll beyond that, the last two
  // positions would be the same and prove nothing.
  ASSERT_GT(lastPosition, 2 * 198) << "the preview window must be lower than the sheet";
  // The last row starts at 594, but the preview stops earlier when its client area is higher than
  // one row.
  const int rowStarts[] = {0, 198, 396, std::min(594, lastPosition)};
  // Not reset between rows, so each position must be found after the one before it; other
  // positions painted in between are skipped.
  size_t seen = 0;
  for (int start : rowStarts) {
    SCOPED_TRACE("row start " + std::to_string(start));
    while (seen < run.paintedRows.size() && run.paintedRows[seen] != start)
      ++seen;
    EXPECT_LT(seen, run.paintedRows.size()) << "no paint at this row, or not in row order";
  }
}

// A stopped run still reports its end once and still makes the sheet, but leaves it black and
// writes no file.
TEST_F(CaptureWorkerTest, StopRequestBeforeTheFirstCellSavesNothing) {
  for (uint8_t stop : {kStopCurrentMovie, kStopAll}) {
    SCOPED_TRACE("StopRequest " + std::to_string(stop));
    SetFields(Fields("bars352.avi"));
    // Set before the worker starts, so this also shows that the worker does not clear a waiting
    // request.
    StopRequest.store(stop);
    const WorkerRun run = RunWorker();
    // Put back before the checks, as a fatal one would leave the test with the stop still set.
    StopRequest.store(kRunGoesOn);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1, run.finishedCount);
    EXPECT_EQ(0u, run.saved);
    EXPECT_TRUE(run.boxes.empty());
    const std::vector<std::string> titles = {kStartingTitle,
                                             Title(kFillingTitleHead, {352, 99}, "bars352.avi")};
    EXPECT_EQ(titles, run.titles);
    EXPECT_TRUE(IsBlack(SheetImage, {0, 0, 352, 99}));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));
  }
}

TEST_F(CaptureWorkerTest, StopRequestDuringFillingEndsBeforeTheNextCell) {
  const CellGeometry geometry = {{176, 99}, {176, 99}, {0, 0}, 3, 2};
  WorkerFields fields = Fields("bars352.avi");
  fields.columns = 3;
  fields.rows = 2;
  SetFields(fields);
  // The stop comes from the preview window's own thread, as the menu command would bring it,
  // as soon as a paint finds the first cell filled.
  const RECT first = PictureOf(geometry, 0);
  const WorkerRun run = RunWorker(IDOK, [&first] {
    // The worker draws on the sheet from another thread, so the paint callback takes the lock
    // before it reads.
    SheetImageLock lock;
    // SheetImage may still hold the sheet of an earlier run when the first paint comes. The width
    // 3 * 176 = 528 makes sure that this run's sheet is the one looked at.
    if (SheetImage.Width() == 528 && !IsBlack(SheetImage, first))
      StopRequest.store(kStopCurrentMovie);
  });
  StopRequest.store(kRunGoesOn);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1, run.finishedCount);
  EXPECT_EQ(0u, run.saved);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(ExpectedFrame(0, 6), ReadFrameNumber(SheetImage, first));
  // The last cell is checked and not the second, because the worker may fill further cells before
  // a paint notices the first.
  EXPECT_TRUE(IsBlack(SheetImage, BoxOf(geometry, 5))) << "the last cell came after the stop";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SheetPath(".bmp").c_str()));
  ASSERT_FALSE(run.titles.empty());
  // Found at position 0 means that the title begins with this head: filling was the last state
  // shown, and no saved title followed.
  EXPECT_EQ(0u, run.titles.back().find(kFillingTitleHead));
}

}  // namespace
