#include "capture/MovieSource.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DisplayFidelitySupport.h"
#include "WorkerTestSupport.h"
#include "base/ScopedEvent.h"
#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFolder.h"

namespace {

using Engine = MovieSource::Engine;

constexpr int kGrid = 4;
constexpr int kCells = kGrid * kGrid;

TEST(MovieSourceTest, ChoosesTheEngineByWhatItCanRead) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct ChoiceCase {
    const char* movie;
    Engine engine;
    SIZE frame;
  };
  const ChoiceCase cases[] = {
      // MPEG streams: DirectShow would open some of them but seek only near the moment.
      {"mpeg2.ts", Engine::kLibav, {352, 198}},
      {"h264.ts", Engine::kLibav, {320, 240}},
      {"h264.m2ts", Engine::kLibav, {320, 240}},
      {"wrap.ts", Engine::kLibav, {320, 240}},
      {"mpeg2.vob", Engine::kLibav, {352, 198}},
      {"bars352.mpg", Engine::kLibav, {352, 198}},
      // Every other movie the libraries open, on every platform.
      {"bars320.mp4", Engine::kLibav, {320, 240}},
      {"bars352.mkv", Engine::kLibav, {352, 198}},
      {"vp9.webm", Engine::kLibav, {320, 240}},
      {"hevc.mp4", Engine::kLibav, {320, 240}},
      {"bars352.avi", Engine::kLibav, {352, 198}},
      {"bars320.wmv", Engine::kLibav, {320, 240}},
      // Full range, which Wine's DirectShow stretches as if it were limited.
      {"fullrange.mp4", Engine::kLibav, {320, 240}},
      // Interlaced: the libraries deinterlace it as they do every interlaced movie.
      {"interlaced.mp4", Engine::kLibav, {320, 240}},
      // DirectShow renders it only in part (the subtitle track): the library reads it.
      {"subtitled.mkv", Engine::kLibav, {320, 240}},
  };
  for (const ChoiceCase& row : cases) {
    // Opened at once, and opened ahead (as the program does before its windows) then opened.
    for (const bool ahead : {false, true}) {
      RunOnOwnThread([&row, ahead] {
        SCOPED_TRACE(std::string(row.movie) + (ahead ? ", opened ahead" : ""));
        MovieSource source;
        if (ahead)
          source.OpenAhead(TestMovie(row.movie).c_str());
        EXPECT_EQ(Engine::kNone, source.ActiveEngine());
        TextBuffer failure;
        ASSERT_TRUE(source.Open(TestMovie(row.movie).c_str(), failure)) << failure.Chars();
        EXPECT_EQ(MovieSource::EngineName(row.engine),
                  std::string(MovieSource::EngineName(source.ActiveEngine())));
        ExpectWholeClip(source, row.frame);
        source.Close();
        EXPECT_EQ(Engine::kNone, source.ActiveEngine());
        EXPECT_EQ(0, source.FrameSize().cx);
      });
    }
  }
}

TEST(MovieSourceTest, WhenNeitherEngineOpensTheMovieTheMessageSaysWhy) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  TestFolder folder("movie-source-failures");
  ASSERT_TRUE(folder.WriteFile("empty.avi", ""));
  ASSERT_TRUE(folder.WriteFile("text.ts", "This is a text file, not a movie.\n"));
  struct FailureCase {
    const char* label;
    std::string path;
    std::string failure;
  };
  const FailureCase cases[] = {
      {"text named .avi", TestMovie("notmovie.avi"), kUnsupportedFormat},
      {"zero bytes", folder.PathOf("empty.avi"), kUnsupportedFormat},
      {"text named .ts", folder.PathOf("text.ts"), kUnsupportedFormat},
      // The libraries find sound and no video: DirectShow is not asked.
      {"sound only, WAV", TestMovie("tone.wav"), kNoVideo},
      {"sound only, transport stream", TestMovie("tone.ts"), kNoVideo},
      {"missing file", TestMovie("missing.avi"), "DirectShow error 0x80070002"},
  };
  for (const FailureCase& row : cases) {
    for (const bool ahead : {false, true}) {
      RunOnOwnThread([&row, ahead] {
        SCOPED_TRACE(std::string(row.label) + (ahead ? ", opened ahead" : ""));
        MovieSource source;
        if (ahead)
          source.OpenAhead(row.path.c_str());
        TextBuffer failure;
        EXPECT_FALSE(source.Open(row.path.c_str(), failure));
        EXPECT_EQ(row.failure, failure.Chars());
        EXPECT_EQ(Engine::kNone, source.ActiveEngine());
        EXPECT_EQ(0, source.FrameSize().cx);
        LONGLONG earliest = -1;
        LONGLONG latest = -1;
        source.SeekableRange(earliest, latest);
        EXPECT_EQ(0, earliest);
        EXPECT_EQ(0, latest);
        DibImage frame;
        ASSERT_TRUE(frame.Create(16, 16, 32, nullptr));
        EXPECT_FALSE(source.FrameAt(0, frame));
        source.Close();
      });
    }
  }
}

// An opening ahead counts only for its own path; one never taken up is waited for and let go.
TEST(MovieSourceTest, AnOpeningAheadServesOnlyItsOwnMovie) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  RunOnOwnThread([] {
    const RECT whole = {0, 0, 320, 240};
    DibImage frame;
    ASSERT_TRUE(frame.Create(320, 240, 32, nullptr));
    TextBuffer failure;
    {
      // Another movie than the one opened ahead: that one is read.
      MovieSource source;
      source.OpenAhead(TestMovie("mpeg2.ts").c_str());
      ASSERT_TRUE(source.Open(TestMovie("h264.ts").c_str(), failure)) << failure.Chars();
      EXPECT_EQ(320, source.FrameSize().cx);
      ASSERT_TRUE(source.FrameAt(20 * kMediaTimePerFrame, frame));
      EXPECT_EQ(20, ReadFrameNumber(frame, whole));
    }
    {
      // Its own movie, frame for frame; then, closed, the next opening starts from nothing.
      MovieSource source;
      source.OpenAhead(TestMovie("h264.ts").c_str());
      ASSERT_TRUE(source.Open(TestMovie("h264.ts").c_str(), failure)) << failure.Chars();
      ASSERT_TRUE(source.FrameAt(33 * kMediaTimePerFrame, frame));
      EXPECT_EQ(33, ReadFrameNumber(frame, whole));
      source.Close();
      EXPECT_FALSE(source.Open(TestMovie("notmovie.avi").c_str(), failure));
      EXPECT_EQ(std::string(kUnsupportedFormat), failure.Chars());
    }
    {
      // Opened ahead, then closed, or let go, without being taken up.
      MovieSource closed;
      closed.OpenAhead(TestMovie("h264.ts").c_str());
      closed.Close();
      EXPECT_EQ(Engine::kNone, closed.ActiveEngine());
      EXPECT_EQ(0, closed.FrameSize().cx);
      MovieSource dropped;
      dropped.OpenAhead(TestMovie("h264.ts").c_str());
    }
  });
}

class MovieSourceSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TestMovie("").empty()) << "PINDAREL_TEST_MOVIES names no folder";
    ASSERT_TRUE(bench_.preview.hwnd);
  }

  // A 4 x 4 sheet at half the frame size, as BMP, that does not pause between cells.
  void FillJob(MovieJob& job, const char* movie) {
    bench_.FillGridJob(job, TestMovie(movie), kGrid);
  }

  WorkerRun Run(FrameSource& source, const MovieJob& job, SheetCanvas& sheet) {
    return bench_.Run(source, job, sheet);
  }

  // Each cell of a sheet of `frame`-sized frames shows the frame of its moment.
  void ExpectExactCells(const DibImage& sheet, SIZE frame, LONGLONG clipLength = kClipLength) {
    const LONG width = frame.cx / 2;
    const LONG height = frame.cy / 2;
    ASSERT_EQ(width * kGrid, sheet.Width());
    ASSERT_EQ(height * kGrid, sheet.Height());
    for (int cell = 0; cell < kCells; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const LONG left = cell % kGrid * width;
      const LONG top = cell / kGrid * height;
      const RECT picture = {left, top, left + width, top + height};
      EXPECT_EQ(ExpectedFrame(cell, kCells, clipLength), ReadFrameNumber(sheet, picture));
      EXPECT_TRUE(HasClipColourBelow(sheet, picture));
    }
  }

  WorkerBench bench_{"movie-source-sheets"};
  const TestFolder& output_ = bench_.output;
};

// Every codec of the table makes a sheet whose cells are the frames of their moments, through
// the program's own choice of engine. Run where Wine's GStreamer is off (the ctest entry
// capture-without-gstreamer), it shows what a Windows without codec packs gets.
TEST_F(MovieSourceSheetTest, EveryCodecMakesASheetOfTheFramesOfItsMoments) {
  for (const MovieClip& clip : CodecClips()) {
    SCOPED_TRACE(clip.movie);
    MovieJob job;
    FillJob(job, clip.movie);
    MovieSource source;
    SheetCanvas sheet;
    const WorkerRun run = Run(source, job, sheet);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
    ExpectExactCells(sheet.Image(), clip.ShownSize());
    EXPECT_EQ(std::vector<std::string>{"sheet.bmp"}, output_.FileNames());
    DeleteFileA(output_.PathOf("sheet.bmp").c_str());
  }
}

// A clip and its frame size.
struct SheetCase {
  const char* movie;
  SIZE frame;
};

// A movie DirectShow reads too makes, through MovieSource and the libraries, a sheet of the same
// frames as DirectShow alone makes, with the same progress told.
TEST_F(MovieSourceSheetTest, AMovieDirectShowReadsTooMakesASheetOfTheSameFrames) {
  struct SameSheetCase {
    SheetCase clip;
    Engine engine;
    LONGLONG length;
    // Whether the libraries read the moments ahead, at first.
    bool readAhead;
  };
  constexpr LONGLONG kKeysLength = 10 * kClipLength;
  const SameSheetCase cases[] = {
      {{"vp9.webm", {320, 240}}, Engine::kLibav, kClipLength, false},
      {{"bars320.mp4", {320, 240}}, Engine::kLibav, kClipLength, false},
      {{"bars320.wmv", {320, 240}}, Engine::kLibav, kClipLength, false},
      // A key frame between every two cells: two decoders read ahead.
      {{"keys.mp4", {320, 240}}, Engine::kLibav, kKeysLength, true},
  };
  for (const SameSheetCase& sameSheet : cases) {
    const SheetCase& row = sameSheet.clip;
    SCOPED_TRACE(row.movie);
    MovieJob job;
    FillJob(job, row.movie);
    SheetCanvas alone;
    DirectShowSource directShow;
    const WorkerRun aloneRun = Run(directShow, job, alone);
    ASSERT_TRUE(aloneRun.ended);
    ASSERT_EQ(1u, output_.FileNames().size());
    ASSERT_TRUE(DeleteFileA(output_.PathOf("sheet.bmp").c_str()));

    SheetCanvas chosen;
    WatchedMovieSource movie;
    const WorkerRun chosenRun = Run(movie, job, chosen);
    ASSERT_TRUE(chosenRun.ended);
    EXPECT_STREQ(MovieSource::EngineName(sameSheet.engine), MovieSource::EngineName(movie.engine));
    EXPECT_EQ(sameSheet.readAhead, movie.readAhead);
    EXPECT_TRUE(chosenRun.boxes.empty());
    EXPECT_EQ(aloneRun.events, chosenRun.events);
    EXPECT_EQ(SheetPosts({row.frame.cx * 2, row.frame.cy * 2}, kGrid, row.frame.cy / 2, kCells,
                         kCells, 1),
              chosenRun.events);
    EXPECT_TRUE(IsBmpOfSheet(output_.PathOf("sheet.bmp"), chosen.Image()));

    ExpectExactCells(alone.Image(), row.frame, sameSheet.length);
    ExpectExactCells(chosen.Image(), row.frame, sameSheet.length);
    ASSERT_TRUE(DeleteFileA(output_.PathOf("sheet.bmp").c_str()));
  }
}

TEST_F(MovieSourceSheetTest, LibraryMovieMakesAnExactSheet) {
  struct LibraryCase {
    const char* movie;
    SIZE frame;
    LONGLONG length;
  };
  const LibraryCase cases[] = {
      {"subtitled.mkv", {320, 240}, kClipLength},  // DirectShow renders it only in part
      {"mpeg2.ts", {352, 198}, kClipLength},
      {"wrap.ts", {320, 240}, kClipLength},
      {"mpeg2.vob", {352, 198}, kClipLength},
      // MPEG-4 part 2 says it is interlaced only in its frames: the libraries keep reading and
      // deinterlace them (half-size cells take the first field alone), read ahead or not.
      {"interlaced.avi", {320, 240}, kClipLength},
      {"keys-interlaced.avi", {320, 240}, 10 * kClipLength},
  };
  for (const LibraryCase& row : cases) {
    SCOPED_TRACE(row.movie);
    MovieJob job;
    FillJob(job, row.movie);
    SheetCanvas sheet;
    WatchedMovieSource movie;
    const WorkerRun run = Run(movie, job, sheet);
    ASSERT_TRUE(run.ended);
    EXPECT_STREQ("libav", MovieSource::EngineName(movie.engine));
    EXPECT_EQ(kCells, movie.framesGiven);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SheetPosts({row.frame.cx * 2, row.frame.cy * 2}, kGrid, row.frame.cy / 2, kCells,
                         kCells, 1),
              run.events);
    EXPECT_TRUE(IsBmpOfSheet(output_.PathOf("sheet.bmp"), sheet.Image()));
    ExpectExactCells(sheet.Image(), row.frame, row.length);
    ASSERT_TRUE(DeleteFileA(output_.PathOf("sheet.bmp").c_str()));
  }
}

TEST_F(DisplayFidelityTest, MovieSourceShowsEveryMovieAsAPlayerDoes) {
  const SourceMaker make = [] { return std::unique_ptr<FrameSource>(new WatchedMovieSource); };
  for (const FidelityCase& row : FidelityCases())
    ExpectShownAsAPlayerDoes(make, row);
}

}  // namespace
