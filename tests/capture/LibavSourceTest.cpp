#include "capture/LibavSource.h"

#include <windows.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WorkerTestSupport.h"
#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFolder.h"

namespace {

constexpr int kFrameBitCount = 32;
// The worker's moments for a 4 x 4 sheet.
constexpr int kSheetCells = 16;

struct ClipCase {
  const char* movie;
  SIZE frame;
};

const ClipCase kClips[] = {
    {"mpeg2.ts", {352, 198}},       // its clock starts at 1.44 s
    {"h264.ts", {320, 240}},        // B-frames
    {"h264.m2ts", {320, 240}},      // 192-byte packets
    {"wrap.ts", {320, 240}},        // its 33-bit clock wraps 1.1 s in
    {"mpeg2.vob", {352, 198}},      // open GOPs and B-frames
    {"bars352.mpg", {352, 198}},    // MPEG-1 program stream
    {"hevc.mp4", {320, 240}},       // B-frames
    {"vp9.webm", {320, 240}},       // VP9
    {"bars352.avi", {352, 198}},    // a clock counting frames
    {"bars320.mp4", {320, 240}},    // B-frames
    {"bars352.mkv", {352, 198}},    // a clock counting milliseconds
    {"bars320.wmv", {320, 240}},    // one key frame only
    {"portrait.avi", {176, 320}},   // taller than wide
    {"withsound.avi", {320, 240}},  // a sound track besides
    {"subtitled.mkv", {320, 240}},  // DirectShow renders it only in part
};

// The clips DirectShow under Wine reads exactly that no sheet test reads through it already. It
// opens no transport stream and lands late in MPEG program streams.
const ClipCase kDirectShowClips[] = {
    {"hevc.mp4", {320, 240}},
    {"vp9.webm", {320, 240}},
};

// Moments as no sheet asks for them: backwards, repeated, across one frame's edge by a single
// unit, far jumps either way, the start after the end, and a short step on from the start.
const LONGLONG kUnorderedMoments[] = {
    17500000, 2500000, 2500000,  2399999,  2800000, 19999999, 0,       12000000, 11999999,
    400000,   399999,  19600000, 19599999, 7000000, 0,        9000000, 19900000, 10000000,
};
// Moments outside the movie: its first frame before the start, its last one past the end.
// DirectShow under Wine refuses such a seek and leaves the frame it had; the worker never asks
// for one.
const LONGLONG kOutsideMoments[] = {-5000000, 20000000, 600000000, -1, 20000001};

using SourceMaker = std::unique_ptr<FrameSource> (*)();

std::unique_ptr<FrameSource> MakeLibav() {
  return std::unique_ptr<FrameSource>(new LibavSource);
}

std::unique_ptr<FrameSource> MakeDirectShow() {
  return std::unique_ptr<FrameSource>(new DirectShowSource);
}

// Opens the clip and checks its size and range, the frames of the worker's moments and then
// those of the unordered moments (and of the outside ones when `outside`).
void ExpectExactFramesOf(const ClipCase& clip, SourceMaker makeSource, bool outside) {
  // Traces belong to their thread.
  SCOPED_TRACE(clip.movie);
  std::unique_ptr<FrameSource> source = makeSource();
  TextBuffer failure;
  ASSERT_EQ(1, source->Open(TestMovie(clip.movie).c_str(), failure)) << failure.Chars();
  const SIZE size = source->FrameSize();
  EXPECT_EQ(clip.frame.cx, size.cx);
  EXPECT_EQ(clip.frame.cy, size.cy);
  LONGLONG earliest = -1;
  LONGLONG latest = -1;
  source->SeekableRange(earliest, latest);
  EXPECT_EQ(0, earliest);
  EXPECT_EQ(kClipLength, latest);

  DibImage frame;
  ASSERT_EQ(1, frame.Create(size.cx, size.cy, kFrameBitCount, nullptr));
  const RECT whole = {0, 0, size.cx, size.cy};
  const std::vector<LONGLONG> moments = SheetMoments(*source, kSheetCells);
  for (int cell = 0; cell < kSheetCells; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell) + " at " + std::to_string(moments[cell]));
    ASSERT_EQ(1, source->FrameAt(moments[cell], frame));
    EXPECT_EQ(ExpectedFrame(cell, kSheetCells), ReadFrameNumber(frame, whole));
    EXPECT_TRUE(HasClipColourBelow(frame, whole)) << "upside down or colours swapped";
  }
  std::vector<LONGLONG> others(std::begin(kUnorderedMoments), std::end(kUnorderedMoments));
  if (outside)
    others.insert(others.end(), std::begin(kOutsideMoments), std::end(kOutsideMoments));
  for (LONGLONG moment : others) {
    SCOPED_TRACE("moment " + std::to_string(moment));
    ASSERT_EQ(1, source->FrameAt(moment, frame));
    EXPECT_EQ(FrameShownAt(moment), ReadFrameNumber(frame, whole));
  }
  source->Close();
  EXPECT_EQ(0, source->FrameSize().cx);
}

// Each clip on a thread of its own, as each worker has one. The library's sources read side by
// side; DirectShow graphs built side by side under Wine may hang, and the program never runs two.
template <size_t N>
void ExpectExactFrames(const ClipCase (&clips)[N], SourceMaker makeSource, bool library) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  std::vector<std::thread> threads;
  for (const ClipCase& clip : clips) {
    threads.emplace_back(ExpectExactFramesOf, std::cref(clip), makeSource, library);
    if (!library)
      threads.back().join();
  }
  for (std::thread& thread : threads) {
    if (thread.joinable())
      thread.join();
  }
}

TEST(LibavSourceTest, GivesTheExactFrameOfEveryMomentOfEveryClip) {
  ExpectExactFrames(kClips, MakeLibav, true);
}

// The same through the platform's engine: the two engines agree on which frame a moment shows.
TEST(LibavSourceTest, DirectShowGivesTheSameFramesWhereItReadsExactly) {
  ExpectExactFrames(kDirectShowClips, MakeDirectShow, false);
}

TEST(LibavSourceTest, OpenTellsWhatTheFileHolds) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  TestFolder folder("libav-open");
  ASSERT_TRUE(folder.WriteFile("empty.avi", ""));
  ASSERT_TRUE(folder.WriteFile("text.ts", "This is a text file, not a movie.\n"));
  struct OpenCase {
    std::string path;
    LibavSource::OpenResult result;
    bool mpegStream;
    const char* failure;  // Open's message, "" when it opens
  };
  const OpenCase cases[] = {
      {TestMovie("mpeg2.ts"), LibavSource::OpenResult::kOpened, true, ""},
      {TestMovie("h264.m2ts"), LibavSource::OpenResult::kOpened, true, ""},
      {TestMovie("mpeg2.vob"), LibavSource::OpenResult::kOpened, true, ""},
      {TestMovie("bars352.mpg"), LibavSource::OpenResult::kOpened, true, ""},
      {TestMovie("bars320.mp4"), LibavSource::OpenResult::kOpened, false, ""},
      {TestMovie("vp9.webm"), LibavSource::OpenResult::kOpened, false, ""},
      {TestMovie("subtitled.mkv"), LibavSource::OpenResult::kOpened, false, ""},
      {TestMovie("tone.ts"), LibavSource::OpenResult::kNoVideo, false, kNoVideo},
      // The build reads no WAV files: to the libraries this one is no movie at all.
      {TestMovie("tone.wav"), LibavSource::OpenResult::kNotAMovie, false, kUnsupportedFormat},
      {TestMovie("notmovie.avi"), LibavSource::OpenResult::kNotAMovie, false, kUnsupportedFormat},
      {folder.PathOf("empty.avi"), LibavSource::OpenResult::kNotAMovie, false, kUnsupportedFormat},
      {folder.PathOf("text.ts"), LibavSource::OpenResult::kNotAMovie, false, kUnsupportedFormat},
      {TestMovie("missing.avi"), LibavSource::OpenResult::kFailed, false, kUnsupportedFormat},
  };
  LibavSource source;
  for (const OpenCase& row : cases) {
    SCOPED_TRACE(row.path);
    // One source opens every file in turn: each open lets go of the last.
    EXPECT_EQ(row.result, source.OpenMovie(row.path.c_str()));
    EXPECT_EQ(row.mpegStream, source.IsMpegStream());
    const bool opened = row.result == LibavSource::OpenResult::kOpened;
    EXPECT_EQ(opened, source.FrameSize().cx > 0);
    TextBuffer failure;
    EXPECT_EQ(opened ? 1 : 0, source.Open(row.path.c_str(), failure));
    EXPECT_EQ(std::string(row.failure), opened ? "" : failure.Chars());
    if (!opened) {
      DibImage frame;
      ASSERT_EQ(1, frame.Create(16, 16, kFrameBitCount, nullptr));
      EXPECT_EQ(0, source.FrameAt(0, frame)) << "a frame without a movie";
    }
  }
  source.Close();
  source.Close();
  EXPECT_FALSE(source.IsMpegStream());
  LONGLONG earliest = -1;
  LONGLONG latest = -1;
  source.SeekableRange(earliest, latest);
  EXPECT_EQ(0, earliest);
  EXPECT_EQ(0, latest);
}

}  // namespace
