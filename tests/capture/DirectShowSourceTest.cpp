#include "capture/DirectShowSource.h"

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <string>
#include <thread>

#include "DisplayFidelitySupport.h"
#include "WorkerTestSupport.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kFrameBitCount = 32;

// Runs `body` on a thread of its own, as each worker has one.
template <typename Body>
void OnNewThread(Body body) {
  std::thread thread(body);
  thread.join();
}

// The thread's COM stands as it did before anything was opened: a fresh CoInitialize succeeds.
void ExpectComUninitialised() {
  EXPECT_EQ(S_OK, CoInitialize(nullptr)) << "COM is still initialised on this thread";
  CoUninitialize();
}

TEST(DirectShowSourceTest, GivesTheFrameAtEachMomentOfARealMovie) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct MovieCase {
    const char* movie;
    SIZE frame;
  };
  const MovieCase movies[] = {
      {"bars352.avi", {352, 198}}, {"bars320.mp4", {320, 240}},  // B-frames: decoded out of order
  };
  // Moments in the middle of their frames, not in order: each seek is absolute.
  const LONGLONG moments[] = {17500000, 2500000, 10200000, 0};
  OnNewThread([&] {
    DirectShowSource source;
    // The second movie is opened over the first: Open lets go of what it held.
    for (const MovieCase& row : movies) {
      SCOPED_TRACE(row.movie);
      TextBuffer failure;
      ASSERT_TRUE(source.Open(TestMovie(row.movie).c_str(), failure)) << failure.Chars();
      ExpectWholeClip(source, row.frame);
      const SIZE size = source.FrameSize();

      DibImage frame;
      ASSERT_TRUE(frame.Create(size.cx, size.cy, kFrameBitCount, nullptr));
      const RECT whole = {0, 0, size.cx, size.cy};
      for (LONGLONG moment : moments) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        EXPECT_TRUE(source.FrameAt(moment, frame));
        EXPECT_EQ(static_cast<int>(moment / kMediaTimePerFrame), ReadFrameNumber(frame, whole));
        EXPECT_TRUE(HasClipColourBelow(frame, whole)) << "upside down or colours swapped";
      }
    }
    source.Close();
    EXPECT_EQ(0, source.FrameSize().cx);
    EXPECT_EQ(0, source.FrameSize().cy);
    source.Close();
    // COM was uninitialised exactly once for all the opens: the thread starts afresh.
    ExpectComUninitialised();
  });
}

// Every stage a failure can come from leaves COM as it found it once closed, twice over.
TEST(DirectShowSourceTest, FailedOpenTellsWhyAndClosesCleanly) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  for (const DirectShowOpenFailure& row : DirectShowOpenFailures()) {
    SCOPED_TRACE(row.label);
    OnNewThread([&row] {
      DirectShowSource source;
      TextBuffer failure;
      EXPECT_FALSE(source.Open(row.path.c_str(), failure));
      EXPECT_EQ(row.failure, failure.Chars());
      EXPECT_EQ(row.kind, source.LastFailure());
      source.Close();
      EXPECT_EQ(0, source.FrameSize().cx);
      source.Close();
      ExpectComUninitialised();
    });
  }
}

TEST(DirectShowSourceTest, ThreadWithComAlreadyInitialisedFailsToOpen) {
  OnNewThread([] {
    // The single-threaded apartment answers S_FALSE: a failure, whose CoInitialize must still
    // be balanced by the close.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    DirectShowSource source;
    TextBuffer failure;
    EXPECT_FALSE(source.Open(TestMovie("bars352.avi").c_str(), failure));
    EXPECT_EQ(std::string(kOpenFailed), failure.Chars());
    source.Close();
    source.Close();
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "the close uninitialised the caller's COM";
    CoUninitialize();
    CoUninitialize();
  });
  OnNewThread([] {
    // The multithreaded apartment refuses CoInitialize outright: nothing to balance.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    DirectShowSource source;
    TextBuffer failure;
    EXPECT_FALSE(source.Open(TestMovie("bars352.avi").c_str(), failure));
    EXPECT_EQ(std::string(kOpenFailed), failure.Chars());
    source.Close();
    source.Close();
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED))
        << "the close uninitialised the caller's COM";
    CoUninitialize();
    CoUninitialize();
  });
}

TEST(DirectShowSourceTest, CloseWithoutOpenIsHarmless) {
  OnNewThread([] {
    DirectShowSource source;
    source.Close();
    source.Close();
    EXPECT_EQ(0, source.FrameSize().cx);
    ExpectComUninitialised();
  });
}

TEST(DirectShowSourceTest, RenderFailureNamesTheUnsupportedFormatOrGivesTheCode) {
  struct TextCase {
    HRESULT result;
    std::string text;
  };
  const TextCase cases[] = {
      {static_cast<HRESULT>(0x80040265), kUnsupportedFormat},
      {static_cast<HRESULT>(0x80040218), "DirectShow error 0x80040218"},
      {static_cast<HRESULT>(0x00040242), "DirectShow error 0x40242"},
      {static_cast<HRESULT>(0x800700CE), "DirectShow error 0x800700ce"},
      {S_FALSE, "DirectShow error 0x1"},
  };
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.text);
    TextBuffer text;
    DirectShowSource::DescribeRenderFailure(row.result, text);
    EXPECT_EQ(row.text, text.Chars());
  }
}

// The plain colour movies DirectShow opens (no MPEG stream) and converts right.
TEST_F(DisplayFidelityTest, DirectShowShowsThePlainColourMoviesAsAPlayerDoes) {
  const SourceMaker make = [] { return std::unique_ptr<FrameSource>(new DirectShowSource); };
  for (const FidelityCase& row : FidelityCases()) {
    if (row.directShow)
      ExpectShownAsAPlayerDoes(make, row);
  }
}

}  // namespace
