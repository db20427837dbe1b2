#include "capture/BoundedDirectShowSource.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "StuckMovie.h"
#include "WorkerTestSupport.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kFrameBitCount = 32;
constexpr int kCells = 16;
// Time for a thread given up on to finish by itself once its call returns.
constexpr DWORD kThreadEndsWithinMs = 20000;
// Slack over a call's limit for the caller's own work and a loaded machine.
constexpr DWORD kSlackMs = 1500;

// Limits far below what any call takes, so the real calls outlast them.
constexpr BoundedDirectShowSource::Limits kTinyOpen = {1, 5000, 5000};
constexpr BoundedDirectShowSource::Limits kTinyFrame = {8000, 1, 5000};

// Waits until no more threads are stuck than `count`; false when that does not come in time.
bool StuckThreadsFallTo(int count) {
  const DWORD start = GetTickCount();
  while (BoundedDirectShowSource::StuckThreads() > count) {
    if (GetTickCount() - start > kThreadEndsWithinMs)
      return false;
    Sleep(20);
  }
  return true;
}

void FillWith(DibImage& frame, BYTE value) {
  std::memset(frame.Bits(), value, static_cast<size_t>(frame.Stride()) * frame.Height());
}

bool AllBytesAre(const DibImage& frame, BYTE value) {
  const BYTE* bits = frame.Bits();
  const size_t size = static_cast<size_t>(frame.Stride()) * frame.Height();
  for (size_t i = 0; i < size; ++i) {
    if (bits[i] != value)
      return false;
  }
  return true;
}

// The DirectShow thread has an apartment of its own: the caller's COM does not matter.
TEST(BoundedDirectShowSourceTest, GivesTheFrameAtEachMomentWhateverTheCallersApartment) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct ApartmentCase {
    const char* label;
    bool initialise;
    DWORD model;
  };
  const ApartmentCase apartments[] = {
      {"no COM", false, 0},
      {"single-threaded apartment", true, COINIT_APARTMENTTHREADED},
      {"multithreaded apartment", true, COINIT_MULTITHREADED},
  };
  struct MovieCase {
    const char* movie;
    SIZE frame;
  };
  const MovieCase movies[] = {{"bars352.avi", {352, 198}}, {"bars320.mp4", {320, 240}}};
  const LONGLONG moments[] = {17500000, 2500000, 10200000, 0};
  for (const ApartmentCase& apartment : apartments) {
    SCOPED_TRACE(apartment.label);
    RunOnOwnThread([&] {
      if (apartment.initialise) {
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, apartment.model));
      }
      BoundedDirectShowSource source;
      for (const MovieCase& row : movies) {
        SCOPED_TRACE(row.movie);
        TextBuffer failure;
        ASSERT_TRUE(source.Open(TestMovie(row.movie).c_str(), failure)) << failure.Chars();
        ExpectWholeClip(source, row.frame);
        DibImage frame;
        ASSERT_TRUE(frame.Create(row.frame.cx, row.frame.cy, kFrameBitCount, nullptr));
        const RECT whole = {0, 0, row.frame.cx, row.frame.cy};
        for (LONGLONG moment : moments) {
          SCOPED_TRACE("moment " + std::to_string(moment));
          EXPECT_TRUE(source.FrameAt(moment, frame));
          EXPECT_EQ(static_cast<int>(moment / kMediaTimePerFrame), ReadFrameNumber(frame, whole));
          EXPECT_TRUE(HasClipColourBelow(frame, whole)) << "upside down or colours swapped";
        }
        // A frame image of another size is refused, not overrun.
        DibImage other;
        ASSERT_TRUE(other.Create(row.frame.cx / 2, row.frame.cy, kFrameBitCount, nullptr));
        EXPECT_FALSE(source.FrameAt(0, other));
        EXPECT_FALSE(source.GaveUp());
      }
      source.Close();
      EXPECT_EQ(0, source.FrameSize().cx);
      DibImage frame;
      ASSERT_TRUE(frame.Create(352, 198, kFrameBitCount, nullptr));
      EXPECT_FALSE(source.FrameAt(0, frame));
      source.Close();
      if (apartment.initialise)
        CoUninitialize();
    });
  }
}

// What DirectShowSource says of a movie it cannot open comes through unchanged.
TEST(BoundedDirectShowSourceTest, FailedOpenTellsWhy) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  for (const DirectShowOpenFailure& row : DirectShowOpenFailures()) {
    SCOPED_TRACE(row.label);
    BoundedDirectShowSource source;
    TextBuffer failure;
    EXPECT_FALSE(source.Open(row.path.c_str(), failure));
    EXPECT_EQ(row.failure, failure.Chars());
    EXPECT_EQ(row.kind, source.LastFailure());
    EXPECT_FALSE(source.GaveUp());
    EXPECT_EQ(0, source.FrameSize().cx);
    source.Close();
    EXPECT_EQ(DirectShowSource::Failure::kNone, source.LastFailure());
  }
}

// A call that outlasts its limit is given up on at once; the thread left behind finishes its
// call, lets go of the graph and ends by itself, without touching the caller's frame.
TEST(BoundedDirectShowSourceTest, ACallPastItsLimitIsGivenUpOnAndItsThreadEndsAlone) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  const std::string movie = TestMovie("bars352.avi");
  const int stuckBefore = BoundedDirectShowSource::StuckThreads();
  {
    SCOPED_TRACE("open");
    BoundedDirectShowSource source(kTinyOpen);
    TextBuffer failure;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(source.Open(movie.c_str(), failure));
    EXPECT_LT(GetTickCount() - start, kSlackMs);
    EXPECT_STREQ("DirectShow error 0x8004022e", failure.Chars());
    EXPECT_TRUE(source.GaveUp());
    EXPECT_EQ(0, source.FrameSize().cx);
    // Counted while it runs on; on a busy machine the open may have finished already. The count
    // of a thread that stays stuck is checked by the stuck movie's test below.
    const int stuck = BoundedDirectShowSource::StuckThreads();
    EXPECT_TRUE(stuck == stuckBefore + 1 || stuck == stuckBefore) << stuck;
    EXPECT_TRUE(StuckThreadsFallTo(stuckBefore)) << "the thread given up on does not end";
  }
  {
    SCOPED_TRACE("frame");
    BoundedDirectShowSource source(kTinyFrame);
    TextBuffer failure;
    ASSERT_TRUE(source.Open(movie.c_str(), failure)) << failure.Chars();
    DibImage frame;
    ASSERT_TRUE(frame.Create(352, 198, kFrameBitCount, nullptr));
    constexpr BYTE kMark = 0x5a;
    FillWith(frame, kMark);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(source.FrameAt(10200000, frame));
    EXPECT_LT(GetTickCount() - start, kSlackMs);
    EXPECT_TRUE(source.GaveUp());
    // Nothing more is read of the movie; its size and length stand for the sheet.
    EXPECT_FALSE(source.FrameAt(0, frame));
    EXPECT_EQ(352, source.FrameSize().cx);
    EXPECT_TRUE(StuckThreadsFallTo(stuckBefore)) << "the thread given up on does not end";
    EXPECT_TRUE(AllBytesAre(frame, kMark)) << "the thread wrote into the caller's frame";
    source.Close();
    EXPECT_TRUE(source.GaveUp()) << "kept after the close";
    // The next movie starts afresh.
    EXPECT_TRUE(source.Open(movie.c_str(), failure));
    EXPECT_FALSE(source.GaveUp());
  }
}

// Run by the test below in a process of its own: it leaves a thread stuck for minutes.
TEST(BoundedDirectShowSourceTest, DISABLED_StuckMovieInAProcessOfItsOwn) {
  const std::string movie = StuckMoviePath();
  ASSERT_FALSE(ReadWholeFile(movie).empty()) << movie;
  const BoundedDirectShowSource::Limits limits = BoundedDirectShowSource::kDefaultLimits;
  BoundedDirectShowSource source;
  TextBuffer failure;
  ASSERT_TRUE(source.Open(movie.c_str(), failure)) << failure.Chars();
  DibImage frame;
  ASSERT_TRUE(frame.Create(source.FrameSize().cx, source.FrameSize().cy, kFrameBitCount, nullptr));
  int read = 0;
  int gaveUpAt = -1;
  const std::vector<LONGLONG> moments = SheetMoments(source, kCells);
  for (int cell = 0; cell < kCells; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const DWORD start = GetTickCount();
    read += source.FrameAt(moments[cell], frame) ? 1 : 0;
    const DWORD took = GetTickCount() - start;
    EXPECT_LT(took, limits.frameMs + kSlackMs);
    if (gaveUpAt < 0 && source.GaveUp()) {
      gaveUpAt = cell;
      EXPECT_GE(took, limits.frameMs - kSlackMs) << "given up on before its limit";
    } else {
      EXPECT_LT(took, kSlackMs * 2) << "a read after the one given up on waited";
    }
  }
  std::printf("stuck movie: DirectShow read %d cells, gave up on cell %d\n", read, gaveUpAt);
  EXPECT_GE(gaveUpAt, 0) << "DirectShow reads this movie now: the test no longer shows a hang";
  EXPECT_GT(read, 0) << "DirectShow reads none of it now: the test shows another fault";
  EXPECT_GE(BoundedDirectShowSource::StuckThreads(), 1);
}

// The damaged movie DirectShow gets stuck on: it reads a few cells, then one cue does not
// finish (the Null Renderer stays in VFW_S_STATE_INTERMEDIATE) and stopping the graph does not
// return for minutes (the GStreamer splitter waits for its streaming thread). Each call still
// ends in time, and the process ends with the thread still stuck.
TEST(BoundedDirectShowSourceTest, TheMovieDirectShowGetsStuckOnCostsOneLimitAtMost) {
  constexpr DWORD kChildLimitMs = 60000;
  ExpectPassesInChild("BoundedDirectShowSourceTest.DISABLED_StuckMovieInAProcessOfItsOwn",
                      kChildLimitMs);
}

}  // namespace
