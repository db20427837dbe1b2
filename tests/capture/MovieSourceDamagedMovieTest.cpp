#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "StuckMovie.h"
#include "WorkerTestSupport.h"
#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "capture/LibavSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFolder.h"

namespace {

constexpr int kGrid = 4;
constexpr int kCells = kGrid * kGrid;
// The longest one movie may take.
constexpr DWORD kStuckMovieLimitMs = 20000;
// The longest every damaged copy of every clip may take together: most take a tenth of a second,
// and one DirectShow gets stuck on costs its 8 s bound.
constexpr DWORD kWholeDamagedRunLimitMs = 180000;

// Garbage that is the same on every run, different for every place.
void Scribble(std::string& bytes, size_t at, size_t count) {
  uint32_t state = static_cast<uint32_t>(at) * 2654435761u + 12345u;
  for (size_t i = at; i < at + count && i < bytes.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
}

std::string CutToPercent(const std::string& bytes, size_t percent) {
  return bytes.substr(0, bytes.size() * percent / 100);
}

std::string CutTo10(const std::string& bytes) {
  return CutToPercent(bytes, 10);
}
std::string CutTo50(const std::string& bytes) {
  return CutToPercent(bytes, 50);
}
std::string CutTo90(const std::string& bytes) {
  return CutToPercent(bytes, 90);
}
// Less than one transport packet; inside the first box of an MP4 and the EBML header of a WebM.
std::string CutInHeader(const std::string& bytes) {
  return bytes.substr(0, 100);
}
std::string GarbageInFirstPackets(const std::string& bytes) {
  std::string damaged = bytes;
  for (size_t at : {0, 200, 400, 600, 800})
    Scribble(damaged, at, 32);
  return damaged;
}
std::string GarbageAtFivePlaces(const std::string& bytes) {
  std::string damaged = bytes;
  for (size_t percent : {10, 30, 50, 70, 90})
    Scribble(damaged, damaged.size() * percent / 100, 64);
  return damaged;
}
// 24 bytes of garbage every 2 KB from `first` on.
std::string GarbageEvery2KbFrom(const std::string& bytes, size_t first) {
  std::string damaged = bytes;
  for (size_t at = first; at < damaged.size(); at += 2048)
    Scribble(damaged, at, 24);
  return damaged;
}
std::string GarbageEvery2Kb(const std::string& bytes) {
  return GarbageEvery2KbFrom(bytes, 1000);
}

struct DamageCase {
  const char* label;
  std::string (*damage)(const std::string& bytes);
};

const DamageCase kDamages[] = {
    {"cut to 10 %", CutTo10},
    {"cut to 50 %", CutTo50},
    {"cut to 90 %", CutTo90},
    {"cut inside the header", CutInHeader},
    {"garbage over the first packets", GarbageInFirstPackets},
    {"garbage at five places", GarbageAtFivePlaces},
    {"garbage every 2 KB", GarbageEvery2Kb},
};

struct ClipCase {
  const char* movie;
  // DirectShow reads the container, so MovieSource tries it first: the library then gets its
  // own run over the same copy as well.
  bool directShowFirst;
};

const ClipCase kClips[] = {
    {"mpeg2.ts", false},  {"h264.ts", false}, {"h264.m2ts", false}, {"wrap.ts", false},
    {"mpeg2.vob", false}, {"hevc.mp4", true}, {"vp9.webm", true},
};

// The warning as a name fit for the log.
std::string WarningName(const std::string& text) {
  if (text == kNoVideo)
    return "warned: no video";
  if (text == kUnsupportedFormat)
    return "warned: unsupported format";
  return "warned: " + text;
}

bool IsDirectShowError(const std::string& text) {
  return text.compare(0, 19, "DirectShow error 0x") == 0;
}

// DirectShow alone, counting the frames it gives and whether it opened the movie.
class CountingDirectShowSource : public DirectShowSource {
 public:
  bool Open(const char* path, TextBuffer& failure) override {
    opened = DirectShowSource::Open(path, failure);
    return opened;
  }
  bool FrameAt(LONGLONG moment, DibImage& frame) override {
    const bool given = DirectShowSource::FrameAt(moment, frame);
    framesGiven += given ? 1 : 0;
    return given;
  }
  bool opened = false;
  int framesGiven = 0;
};

// The library engine alone, counting the frames it gives.
class CountingLibavSource : public LibavSource {
 public:
  bool FrameAt(LONGLONG moment, DibImage& frame) override {
    const bool given = LibavSource::FrameAt(moment, frame);
    framesGiven += given ? 1 : 0;
    return given;
  }

  int framesGiven = 0;
};

class DamagedMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
    ASSERT_TRUE(preview_.hwnd);
  }

  // One worker over the damaged copy `movie`: it ends, and either saves a whole sheet from at
  // least one frame, or warns once and saves nothing. The outcome goes to the log.
  void ExpectSavedOrWarned(const std::string& label,
                           const std::string& movie,
                           FrameSource& source,
                           const int& framesGiven,
                           const std::function<std::string()>& engine) {
    SCOPED_TRACE(label);
    MovieJob job;
    FillFileJob(job, movie, output_.path, observer_);
    MakeGridJob(job, kGrid, observer_.CellPainted());
    SheetCanvas sheet;
    const DWORD start = GetTickCount();
    const WorkerRun run = RunWorkerWith(source, job, sheet, stop_, observer_, preview_);
    const DWORD took = GetTickCount() - start;
    ASSERT_TRUE(run.ended);
    ASSERT_FALSE(run.events.empty());
    const WorkerEvent& finished = run.events.back();
    ASSERT_EQ(WorkerEvent::Kind::kFinished, finished.kind);
    const bool saved = finished.first == 1;

    // The whole sequence: READY, every row and cell, FINISHED; or FINISHED alone when the movie
    // did not open.
    const bool opened = run.events.size() > 1;
    if (opened) {
      const WorkerEvent& ready = run.events.front();
      ASSERT_EQ(WorkerEvent::Kind::kSheetReady, ready.kind);
      const SIZE size = {static_cast<LONG>(ready.first), static_cast<LONG>(ready.second)};
      EXPECT_EQ(SheetPosts(size, kGrid, size.cy / kGrid, kCells, kCells, finished.first),
                run.events);
    } else {
      EXPECT_EQ(PostsWithoutSheet(), run.events);
    }

    std::string outcome;
    if (saved) {
      outcome = "saved";
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_GT(framesGiven, 0) << "a sheet without a single frame was saved";
      EXPECT_EQ(std::vector<std::string>{"sheet.bmp"}, output_.FileNames());
      EXPECT_TRUE(IsBmpOfSheet(output_.PathOf("sheet.bmp"), sheet.Image()));
    } else {
      EXPECT_TRUE(output_.FileNames().empty()) << "a file although nothing was saved";
      ASSERT_EQ(1u, run.boxes.size());
      const std::string& text = run.boxes[0].text;
      outcome = WarningName(text);
      ExpectWorkerWarning(run.boxes[0], text);
      if (opened) {
        // The movie opened and the sheet was made: only an empty sheet may stop the save.
        EXPECT_EQ(kNoVideo, text);
        EXPECT_EQ(0, framesGiven);
      } else {
        EXPECT_TRUE(text == kNoVideo || text == kUnsupportedFormat || IsDirectShowError(text))
            << text;
      }
    }
    std::printf("outcome %-40s %-13s %-36s %2d of %d frames, %lu ms\n", label.c_str(),
                engine().c_str(), outcome.c_str(), framesGiven, kCells,
                static_cast<unsigned long>(took));
    std::fflush(stdout);
    DeleteFileA(output_.PathOf("sheet.bmp").c_str());
  }

  RecordingObserver observer_;
  ProbeWindow preview_;
  TestFolder movies_{"damaged-movies"};
  TestFolder output_{"damaged-sheets"};
  std::atomic<StopRequest> stop_{StopRequest::kNone};
};

// Every damaged copy of every new clip goes through a real worker and MovieSource, as a movie
// the user picked, however the file is broken.
TEST_F(DamagedMovieTest, DISABLED_EveryDamagedCopyEndsSavedOrWarned) {
  for (const ClipCase& clip : kClips) {
    const std::string original = ReadWholeFile(TestMovie(clip.movie));
    ASSERT_GT(original.size(), 1000u) << clip.movie;
    for (const DamageCase& damage : kDamages) {
      const std::string label = std::string(clip.movie) + ", " + damage.label;
      // A file of its own for every copy: a DirectShow call given up on may hold the one before.
      const std::string name =
          "damaged-" + std::to_string(&damage - kDamages) + "-" + std::string(clip.movie);
      ASSERT_TRUE(movies_.WriteFile(name, damage.damage(original))) << label;
      WatchedMovieSource movie;
      ExpectSavedOrWarned(label, movies_.PathOf(name), movie, movie.framesGiven,
                          [&movie] { return std::string(MovieSource::EngineName(movie.engine)); });
      if (clip.directShowFirst) {
        CountingLibavSource library;
        ExpectSavedOrWarned(label, movies_.PathOf(name), library, library.framesGiven,
                            [] { return std::string("library alone"); });
      }
    }
  }
}

// In a process of its own: on a slow machine DirectShow may get stuck on a copy, and a call given
// up on would change what the tests after it see (they would not ask DirectShow), or crash the
// process later from inside Wine's GStreamer.
TEST(DamagedMovieChildTest, EveryDamagedCopyEndsSavedOrWarned) {
  ExpectPassesInChild("DamagedMovieTest.DISABLED_EveryDamagedCopyEndsSavedOrWarned",
                      kWholeDamagedRunLimitMs);
}

// DirectShow renders this copy but decodes none of its frames; the libraries read most of them.
// Without the hand-over the sheet would be empty and the run would warn of no video. (From
// 800 to 900 bytes on, the garbage makes such a copy of this clip; before 800 DirectShow does not
// open it.)
TEST_F(DamagedMovieTest, AMovieDirectShowOpensButCannotReadGoesToTheLibrary) {
  const std::string label = "vp9.webm, garbage every 2 KB from 850 bytes on";
  ASSERT_TRUE(movies_.WriteFile("damaged.webm",
                                GarbageEvery2KbFrom(ReadWholeFile(TestMovie("vp9.webm")), 850)));
  const std::string movie = movies_.PathOf("damaged.webm");

  CountingDirectShowSource directShow;
  ExpectSavedOrWarned(label, movie, directShow, directShow.framesGiven,
                      [] { return std::string("DirectShow alone"); });
  ASSERT_TRUE(directShow.opened) << "DirectShow no longer opens this copy: pick another";
  ASSERT_EQ(0, directShow.framesGiven) << "DirectShow reads this copy now: pick another";
  CountingLibavSource library;
  ExpectSavedOrWarned(label, movie, library, library.framesGiven,
                      [] { return std::string("library alone"); });
  ASSERT_GT(library.framesGiven, 0);

  WatchedMovieSource chooser;
  ExpectSavedOrWarned(label, movie, chooser, chooser.framesGiven,
                      [&chooser] { return std::string(MovieSource::EngineName(chooser.engine)); });
  EXPECT_EQ(library.framesGiven, chooser.framesGiven);
  EXPECT_EQ(MovieSource::Engine::kLibav, chooser.engine);
}

// The movie fuzzing found DirectShow stuck on for minutes: the sheet ends within seconds, saved,
// read by the libraries. Run by the test below in a process of its own, as a DirectShow call
// given up on would leave a thread stuck.
TEST(StuckMovieTest, DISABLED_SheetInAProcessOfItsOwn) {
  WorkerBench bench("stuck-movie-sheet");
  ASSERT_TRUE(bench.preview.hwnd);
  MovieJob job;
  bench.FillGridJob(job, StuckMoviePath(), kGrid);
  SheetCanvas sheet;
  WatchedMovieSource source;
  const DWORD start = GetTickCount();
  const WorkerRun run = bench.Run(source, job, sheet);
  const DWORD took = GetTickCount() - start;
  std::printf("stuck movie: %s, %d of %d frames, %lu ms\n", MovieSource::EngineName(source.engine),
              source.framesGiven, kCells, static_cast<unsigned long>(took));
  ASSERT_TRUE(run.ended);
  EXPECT_LT(took, kStuckMovieLimitMs);
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(WorkerEvent::Kind::kFinished, run.events.back().kind);
  EXPECT_EQ(1, run.events.back().first) << "not saved";
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(std::vector<std::string>{"sheet.bmp"}, bench.output.FileNames());
  EXPECT_TRUE(IsBmpOfSheet(bench.output.PathOf("sheet.bmp"), sheet.Image()));
  EXPECT_EQ(MovieSource::Engine::kLibav, source.engine);
  EXPECT_EQ(kCells, source.framesGiven);
}

TEST(StuckMovieTest, ASheetOfTheMovieDirectShowGetsStuckOnEndsInSeconds) {
  // Room for the process to start and DirectShow to set up besides the movie.
  constexpr DWORD kChildLimitMs = 3 * kStuckMovieLimitMs;
  ExpectPassesInChild("StuckMovieTest.DISABLED_SheetInAProcessOfItsOwn", kChildLimitMs);
}

// Movies a fuzz run found that took 20 to 26 s each, or crashed the program as it ended: each
// ends within 10 s, saved where the libraries read pictures from it; the MP4 and MOV files whose
// headers are broken (ffmpeg reads no picture from them either) are refused at once, with no
// DirectShow asked to read garbage from them or to get stuck or crash in them. Run in a process
// of its own all the same, should DirectShow be given up on.
constexpr DWORD kFuzzFixtureLimitMs = 10000;

TEST(FuzzFixtureTest, DISABLED_EachInAProcessOfItsOwn) {
  struct FixtureCase {
    const char* file;
    // Saved by the libraries; else refused as damaged.
    bool libraryReads;
  };
  const FixtureCase cases[] = {
      {"fuzz/slow-damaged-a.flv", true},           {"fuzz/slow-damaged-b.flv", true},
      {"fuzz/slow-damaged-c.flv", true},           {"fuzz/slow-damaged-d.mp4", false},
      {"fuzz/slow-damaged-hevc.mp4", false},       {"fuzz/slow-damaged.mov", false},
      {"fuzz/crashes-at-exit-damaged.mp4", false},
  };
  for (const FixtureCase& row : cases) {
    SCOPED_TRACE(row.file);
    WorkerBench bench("fuzz-fixtures");
    ASSERT_TRUE(bench.preview.hwnd);
    MovieJob job;
    bench.FillGridJob(job, FixturePath(row.file), kGrid);
    SheetCanvas sheet;
    WatchedMovieSource source;
    const DWORD start = GetTickCount();
    const WorkerRun run = bench.Run(source, job, sheet);
    const DWORD took = GetTickCount() - start;
    std::printf("fuzz fixture %s: %s, %d of %d frames, %lu ms\n", row.file,
                MovieSource::EngineName(source.engine), source.framesGiven, kCells,
                static_cast<unsigned long>(took));
    ASSERT_TRUE(run.ended);
    EXPECT_LT(took, kFuzzFixtureLimitMs);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(WorkerEvent::Kind::kFinished, run.events.back().kind);
    const bool saved = run.events.back().first == 1;
    if (row.libraryReads) {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_EQ(MovieSource::Engine::kLibav, source.engine);
      EXPECT_EQ(kCells, source.framesGiven);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(MovieSource::Engine::kNone, source.engine);
      ASSERT_EQ(1u, run.boxes.size());
      ExpectWorkerWarning(run.boxes[0], kNoVideo);
    }
  }
}

TEST(FuzzFixtureTest, EachDamagedMovieAFuzzRunFoundEndsWithinTenSeconds) {
  // Room for the process to start besides the seven movies.
  ExpectPassesInChild("FuzzFixtureTest.DISABLED_EachInAProcessOfItsOwn",
                      7 * kFuzzFixtureLimitMs + kStuckMovieLimitMs);
}

}  // namespace
