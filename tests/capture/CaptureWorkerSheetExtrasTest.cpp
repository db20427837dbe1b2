// Sheets that say what they show: each cell's time stamp, the header band, blank frames skipped,
// and the JPEG size limit, on movies made for them (scripts/make-test-movies.sh).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "capture/DirectShowSource.h"
#include "capture/MovieJob.h"
#include "capture/MovieSource.h"
#include "capture/SheetCanvas.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/StampPainter.h"
#include "sheet/StampText.h"

namespace {

constexpr LONGLONG kSecond = 10000000;
// slow.mp4: one frame every 2.5 s, 20 s long.
constexpr LONGLONG kSlowFrame = 25000000;
// fade.mp4: 8 s at 25 frames a second, black before frame 75.
constexpr LONGLONG kFadeLength = 80000000;
constexpr int kFirstPictureOfFade = 75;
const char kTooLargeForJpeg[] = "JPEGで保存できる大きさ（縦横65500ピクセル）を超えています";

// DirectShow, where every frame read is a seek of its own, counting them.
class CountingDirectShowSource : public DirectShowSource {
 public:
  bool FrameAt(LONGLONG moment, DibImage& frame) override {
    ++reads;
    return DirectShowSource::FrameAt(moment, frame);
  }
  int reads = 0;
};

bool SameArea(const DibImage& a, const RECT& area, const DibImage& b, POINT bAt) {
  for (LONG y = area.top; y < area.bottom; ++y) {
    const BYTE* got = a.PixelAddress(area.left, y);
    const BYTE* want = b.PixelAddress(bAt.x, bAt.y + y - area.top);
    if (!got || !want || std::memcmp(got, want, (area.right - area.left) * 3) != 0)
      return false;
  }
  return true;
}

class SheetExtrasTest : public ::testing::Test {
 protected:
  SheetExtrasTest() : bench_("extras-sheets") {}

  void SetUp() override {
    ASSERT_FALSE(TestMovie("").empty())
        << "PINDAREL_TEST_MOVIES names no folder: scripts/test.sh makes the movies and sets it";
  }

  // A sheet of `movie` in `columns` x `rows` whole-frame cells, as BMP, with `adjust` applied to
  // the job, through `through` (the program's own engine choice when null); a copy of the sheet
  // is kept in `copy`.
  WorkerRun Make(const char* movie,
                 int columns,
                 int rows,
                 const std::function<void(MovieJob&)>& adjust,
                 DibImage& copy,
                 FrameSource* through = nullptr) {
    MovieJob job;
    bench_.FillGridJob(job, TestMovie(movie), 1);
    job.layout.columns = columns;
    job.layout.rows = rows;
    job.layout.cellWidth = 100;
    job.layout.cellHeight = 100;
    if (adjust)
      adjust(job);
    MovieSource chosen;
    WorkerRun run = bench_.Run(through ? *through : chosen, job, sheet_);
    const DibImage& made = sheet_.Image();
    if (made.Bits() && copy.Create(made.Width(), made.Height(), 24, nullptr))
      copy.Paste(0, 0, made, 0, 0, made.Width(), made.Height());
    return run;
  }

  WorkerBench bench_;
  SheetCanvas sheet_;
};

// The span a source gives for its frame is the frame's own, whichever engine reads the movie.
TEST_F(SheetExtrasTest, EachFrameComesWithItsOwnTime) {
  const char* const movies[] = {"bars320.mp4", "bars352.avi", "bars352.mkv", "mpeg2.ts",
                                "bars320.wmv"};
  const LONGLONG moments[] = {0, 3900000, 10300000, 19990000, 4 * kMediaTimePerFrame};
  for (const char* movie : movies) {
    SCOPED_TRACE(movie);
    RunOnOwnThread([&] {
      MovieSource source;
      TextBuffer failure;
      ASSERT_TRUE(source.Open(TestMovie(movie).c_str(), failure));
      for (LONGLONG moment : moments) {
        SCOPED_TRACE(moment);
        DibImage frame;
        const SIZE size = source.FrameSize();
        ASSERT_TRUE(frame.Create(size.cx, size.cy, 32, nullptr));
        ASSERT_TRUE(source.FrameAt(moment, frame));
        FrameSpan span;
        ASSERT_TRUE(source.LastFrameSpan(span));
        EXPECT_EQ(FrameShownAt(moment) * kMediaTimePerFrame, span.start);
        EXPECT_EQ(span.start + kMediaTimePerFrame, span.end);
      }
      source.Close();
    });
  }
}

// Every cell's stamp is exactly the frame's own time painted into the cell's bottom-right corner:
// the sheet with stamps is the sheet without them with those stamps painted on, and nothing else.
TEST_F(SheetExtrasTest, StampsShowEachFramesOwnTimeInTheBottomRightCorner) {
  DibImage plain;
  ASSERT_TRUE(Make("slow.mp4", 3, 1, {}, plain).ended);
  DibImage stamped;
  const WorkerRun run = Make(
      "slow.mp4", 3, 1, [](MovieJob& job) { job.stampTimes = true; }, stamped);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.boxes.empty());
  ASSERT_EQ(plain.Width(), stamped.Width());
  ASSERT_EQ(plain.Height(), stamped.Height());
  ASSERT_EQ(960, stamped.Width());
  ASSERT_EQ(240, stamped.Height());

  StampPainter painter;
  ASSERT_TRUE(painter.SetUp(240));
  const LONGLONG interval = 20 * kSecond / 3;
  int differFromMoment = 0;
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const LONGLONG moment = interval / 2 + cell * interval;
    const LONGLONG frameStart = moment / kSlowFrame * kSlowFrame;
    const std::string text = StampText::Format(frameStart, StampText::Form::kHoursMinutesSeconds);
    differFromMoment +=
        text != StampText::Format(moment, StampText::Form::kHoursMinutesSeconds) ? 1 : 0;
    DibImage expected;
    ASSERT_TRUE(expected.Create(320, 240, 24, nullptr));
    expected.Paste(0, 0, plain, cell * 320, 0, 320, 240);
    ASSERT_TRUE(painter.Paint(expected, {0, 0, 320, 240}, text.c_str(), StampCorner::kBottomRight));
    EXPECT_TRUE(SameArea(stamped, {cell * 320, 0, cell * 320 + 320, 240}, expected, {0, 0}))
        << "expected the stamp " << text;
    // The stamp is there at all: the corner changed, the opposite one did not.
    EXPECT_FALSE(SameArea(stamped, {cell * 320 + 240, 200, cell * 320 + 320, 240}, plain,
                          {cell * 320 + 240, 200}));
    EXPECT_TRUE(SameArea(stamped, {cell * 320, 0, cell * 320 + 80, 40}, plain, {cell * 320, 0}));
  }
  // Every moment (3.3 s, 9.99 s, 16.7 s) lies in a frame that began in an earlier second, so
  // stamps of the moments asked for would have failed.
  EXPECT_EQ(3, differFromMoment);
}

// A cell whose moment falls in a black stretch takes the first frame after it that is not
// blank, within a third of the way to the next cell; when there is none, it keeps its frame.
// The same through DirectShow, where the search samples and halves rather than reading the 25
// frames of the second on one by one.
TEST_F(SheetExtrasTest, BlankFramesGiveWayToTheFirstPictureWithinReach) {
  struct Case {
    const char* label;
    bool skip;
    int columns;
    std::vector<int> frames;  // the frame each cell shows; -1 for a black cell
  };
  // 2 cells: moments 2 s and 6 s, reach 1.33 s. 4 cells: 1, 3, 5 and 7 s, reach 0.67 s.
  const Case cases[] = {
      {"skipping off: the black frame stays", false, 2, {-1, 150}},
      {"black at 2 s gives way to the picture at 3 s", true, 2, {kFirstPictureOfFade, 150}},
      {"black all the way to 1.67 s: kept", true, 4, {-1, 75, 125, 175}},
  };
  for (const bool seeking : {false, true}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(row.label);
      SCOPED_TRACE(seeking ? "DirectShow" : "the program's choice");
      DibImage sheet;
      const bool skip = row.skip;
      CountingDirectShowSource directShow;
      const WorkerRun run = Make(
          "fade.mp4", row.columns, 1, [skip](MovieJob& job) { job.skipBlank = skip; }, sheet,
          seeking ? &directShow : nullptr);
      ASSERT_TRUE(run.ended);
      if (seeking) {
        EXPECT_LE(directShow.reads, row.columns + 13);
      }
      EXPECT_TRUE(run.boxes.empty());
      ASSERT_EQ(320 * row.columns, sheet.Width());
      for (int cell = 0; cell < row.columns; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const RECT picture = {cell * 320, 0, cell * 320 + 320, 240};
        if (row.frames[cell] < 0) {
          EXPECT_FALSE(HasClipColourBelow(sheet, picture));
          continue;
        }
        EXPECT_EQ(row.frames[cell], ReadFrameNumber(sheet, picture));
        EXPECT_TRUE(HasClipColourBelow(sheet, picture));
      }
    }
  }
  static_assert(kFadeLength == 8 * kSecond, "the cases' moments are worked out for 8 s");
}

// The header band goes above the grid: the sheet grows by it, the cells move down by it, and
// the preview is told of rows below it.
TEST_F(SheetExtrasTest, HeaderBandGoesAboveTheGrid) {
  DibImage sheet;
  const WorkerRun run = Make(
      "bars320.mp4", 2, 1, [](MovieJob& job) { job.headerBand = true; }, sheet);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.boxes.empty());
  ASSERT_EQ(640, sheet.Width());
  const int band = sheet.Height() - 240;
  ASSERT_GT(band, 20) << "a band of two lines at least";
  ASSERT_LT(band, 120);
  std::vector<WorkerEvent> expected = SheetPosts({640, sheet.Height()}, 2, 240, 2, 2, 1);
  for (WorkerEvent& event : expected) {
    if (event.kind == WorkerEvent::Kind::kRowStarted)
      event.first += band;
  }
  EXPECT_EQ(expected, run.events);
  for (int cell = 0; cell < 2; ++cell) {
    const RECT picture = {cell * 320, band, cell * 320 + 320, band + 240};
    EXPECT_EQ(ExpectedFrame(cell, 2), ReadFrameNumber(sheet, picture));
    EXPECT_TRUE(HasClipColourBelow(sheet, picture));
  }
  // The band: its own dark colour in the corners, light letters somewhere on it.
  const BYTE* corner = sheet.PixelAddress(sheet.Width() - 1, 0);
  ASSERT_NE(nullptr, corner);
  EXPECT_EQ(24, corner[0]);
  EXPECT_EQ(24, corner[1]);
  EXPECT_EQ(24, corner[2]);
  int light = 0;
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < sheet.Width(); ++x)
      light += sheet.PixelAddress(x, y)[1] > 200 ? 1 : 0;
  }
  EXPECT_GT(light, 100);
}

// A cell every N seconds: the rows follow from the time window's length, the columns stay.
TEST_F(SheetExtrasTest, ACellEveryNSecondsGivesTheRowsTheWindowHolds) {
  struct Case {
    const char* label;
    int everySeconds;
    bool window;
    uint32_t start;
    uint32_t end;
    int rows;
  };
  // slow.mp4 is 20 s long; two columns.
  const Case cases[] = {
      {"every 5 s: 4 cells", 5, false, 0, 0, 2},
      {"every 3 s: 6 cells", 3, false, 0, 0, 3},
      {"every minute: one cell, one row", 60, false, 0, 0, 1},
      {"every 5 s of 5 s to 15 s: 2 cells", 5, true, 5, 15, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    DibImage sheet;
    const WorkerRun run = Make(
        "slow.mp4", 2, 7,
        [&row](MovieJob& job) {
          job.everySeconds = row.everySeconds;
          job.useTimeWindow = row.window;
          job.timeStart = row.start;
          job.timeEnd = row.end;
        },
        sheet);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    // Whole 320 x 240 frames.
    EXPECT_EQ(640, sheet.Width());
    EXPECT_EQ(row.rows * 240, sheet.Height());
  }
}

// A JPEG sheet taller than JPEG allows is refused before any work, header included, with a
// message that says why.
TEST_F(SheetExtrasTest, JpegSheetsTallerThanJpegAllowsAreRefused) {
  struct Case {
    const char* label;
    int rows;
    bool header;
  };
  const Case cases[] = {
      {"656 rows of 100 pixels", 656, false},
      {"655 rows fit, with the header they do not", 655, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    DibImage sheet;
    const Case current = row;
    const WorkerRun run = Make(
        "bars320.mp4", 1, row.rows,
        [current](MovieJob& job) {
          job.layout.sizeInPercent = false;
          job.layout.cellWidth = 16;
          job.layout.cellHeight = 100;
          job.headerBand = current.header;
          job.naming.format = ImageFormat::kJpeg;
        },
        sheet);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(1u, run.boxes.size());
    ExpectWorkerWarning(run.boxes[0], kTooLargeForJpeg);
    EXPECT_EQ(PostsWithoutSheet(), run.events);
  }
}

// With every new option off a sheet is the very file the program made before they existed: the
// sizes and FNV-1a hashes of the sheets (2 x 2 cells of 50 %, BMP) that build made of these
// generated movies, through its own engine choice. The movies are the same bytes on every machine
// (scripts/make-test-movies.sh), so the hashes hold on any. Since the libraries read every movie
// they open, the four plain ones (MP4, AVI, MKV, WMV) are their pictures, not Wine's DirectShow's:
// those differed by rounding, at most 22 in a channel. HLG keeps its colours now (the system
// gamma on each channel), from a movie made as the PQ one is.
TEST_F(SheetExtrasTest, WithEverythingOffTheSheetIsTheSameFileAsBefore) {
  struct Case {
    const char* movie;
    size_t bytes;
    uint64_t hash;
  };
  const Case cases[] = {
      {"bars320.mp4", 230454, 0xc1570d2835abe8e8ull},
      {"bars352.avi", 209142, 0x7203c8e63454df7dull},
      {"bars352.mkv", 209142, 0x0a03b864973ec568ull},
      {"mpeg2.ts", 209142, 0xfc5296812700eef2ull},
      {"bars320.wmv", 230454, 0x032bee13495aa1f8ull},
      {"fidelity\\anamorphic1440.ts", 6220854, 0x7b673d98cb3f0caeull},
      {"fidelity\\interlaced-tff.ts", 1244214, 0x620e914d6b4dc867ull},
      {"fidelity\\rot90.mp4", 172854, 0x3447b8dee212caa1ull},
      {"fidelity\\hlg.mkv", 172854, 0x10542ec0f3b9bfa1ull},
      {"fidelity\\dvd169.vob", 1769526, 0x3f8a52c07bd4c22cull},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.movie);
    DibImage sheet;
    const WorkerRun run = Make(
        row.movie, 2, 2,
        [](MovieJob& job) {
          job.layout.cellWidth = 50;
          job.layout.cellHeight = 50;
        },
        sheet);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    const std::string file = ReadWholeFile(bench_.output.PathOf("sheet.bmp"));
    EXPECT_EQ(row.bytes, file.size());
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : file) {
      hash ^= static_cast<uint8_t>(byte);
      hash *= 0x100000001b3ull;
    }
    EXPECT_EQ(row.hash, hash);
  }
}

}  // namespace
