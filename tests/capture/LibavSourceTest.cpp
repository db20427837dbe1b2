#include "capture/LibavSource.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DisplayFidelitySupport.h"
#include "StuckMovie.h"
#include "WorkerTestSupport.h"
#include "base/RunningUnderWine.h"
#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "sheet/SheetLayout.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"

namespace {

constexpr int kFrameBitCount = 32;
// How close the libraries' accurate conversion and GStreamer's fast one come, in decibels of
// peak signal to noise: GStreamer shares each chroma sample among 2 x 2 pixels, so sharp colour
// edges differ much while the rest differs by rounding.
constexpr double kRoundingPsnr = 22;
// The worker's moments for a 4 x 4 sheet.
constexpr int kSheetCells = 16;

using ClipCase = MovieClip;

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
    {"longsound.mkv", {320, 240}},  // its sound runs on for two seconds
    {"programmes.ts", {320, 240}},  // another programme, its clock twenty hours on
    {"programmes-late.ts", {320, 240}},  // the movie's own programme twenty hours on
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
  ASSERT_TRUE(source->Open(TestMovie(clip.movie).c_str(), failure)) << failure.Chars();
  ExpectWholeClip(*source, clip.frame);
  const SIZE size = source->FrameSize();

  DibImage frame;
  ASSERT_TRUE(frame.Create(size.cx, size.cy, kFrameBitCount, nullptr));
  const RECT whole = {0, 0, size.cx, size.cy};
  const std::vector<LONGLONG> moments = SheetMoments(*source, kSheetCells);
  for (int cell = 0; cell < kSheetCells; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell) + " at " + std::to_string(moments[cell]));
    ASSERT_TRUE(source->FrameAt(moments[cell], frame));
    EXPECT_EQ(ExpectedFrame(cell, kSheetCells), ReadFrameNumber(frame, whole));
    EXPECT_TRUE(HasClipColourBelow(frame, whole)) << "upside down or colours swapped";
  }
  std::vector<LONGLONG> others(std::begin(kUnorderedMoments), std::end(kUnorderedMoments));
  if (outside)
    others.insert(others.end(), std::begin(kOutsideMoments), std::end(kOutsideMoments));
  for (LONGLONG moment : others) {
    SCOPED_TRACE("moment " + std::to_string(moment));
    ASSERT_TRUE(source->FrameAt(moment, frame));
    EXPECT_EQ(FrameShownAt(moment), ReadFrameNumber(frame, whole));
  }
  source->Close();
  EXPECT_EQ(0, source->FrameSize().cx);
}

// Each clip on a thread of its own, as each worker has one. The library's sources read side by
// side; DirectShow graphs built side by side under Wine may hang, and the program never runs two.
template <typename Clips>
void ExpectExactFrames(const Clips& clips, SourceMaker makeSource, bool library) {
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

// Whatever the codec, the libraries give the frame of every moment.
TEST(LibavSourceTest, EveryCodecGivesTheExactFrameOfEveryMoment) {
  ExpectExactFrames(CodecClips(), MakeLibav, true);
}

// A stream whose pictures change size midway gives every frame at the first picture's size, the
// later ones scaled from their own: no cell is lost.
TEST(LibavSourceTest, PicturesOfAnotherSizeMidwayAreScaledToTheFirstOnes) {
  const ClipCase changing[] = {{"sizechange.ts", {320, 240}}};
  ExpectExactFrames(changing, MakeLibav, true);
}

// Transparent pictures show over black: the clips' lower field is opaque but for its right
// quarter, half see-through on the left of it and wholly on the right.
TEST(LibavSourceTest, PicturesWithAlphaShowOverBlack) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  const char* const movies[] = {"codecs\\prores4444.mov", "codecs\\qtrle-argb.mov",
                                "codecs\\png-rgba.mov", "codecs\\ffv1-yuva.mkv"};
  // The clip's orange-red, 220/90/30, at alpha 128; chroma shared between pixels costs a little.
  const int halfColour[] = {15, 45, 110};
  constexpr int kHalfTolerance = 6;
  for (const char* movie : movies) {
    SCOPED_TRACE(movie);
    LibavSource source;
    TextBuffer failure;
    ASSERT_TRUE(source.Open(TestMovie(movie).c_str(), failure)) << failure.Chars();
    DibImage frame;
    ASSERT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
    ASSERT_TRUE(source.FrameAt(kMediaTimePerSecond, frame));
    const RECT whole = {0, 0, 320, 240};
    EXPECT_EQ(25, ReadFrameNumber(frame, whole));
    EXPECT_TRUE(HasClipColourBelow(frame, whole)) << "the opaque field keeps its colour";
    const BYTE* clear = frame.PixelAddress(300, 200);
    const BYTE* half = frame.PixelAddress(260, 200);
    ASSERT_TRUE(clear && half);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(0, clear[channel]) << "channel " << channel;
      EXPECT_NEAR(halfColour[channel], half[channel], kHalfTolerance) << "channel " << channel;
    }
  }
}

// Frames that are not evenly spaced from the movie's start: every moment shows the frame ffmpeg
// shows at it. An MP4 cut without decoding again, whose edit list hides frames 0 to 12, and
// frames of two durations (25 at 25 a second, then 25 at 5 a second) in Matroska and MP4.
int EditListFrameAt(LONGLONG moment) {
  return static_cast<int>(std::min<LONGLONG>(kClipFrames - 1, 13 + moment / kMediaTimePerFrame));
}

int TwoRatesFrameAt(LONGLONG moment) {
  constexpr LONGLONG kSlowFrame = kMediaTimePerSecond / 5;
  if (moment < kMediaTimePerSecond)
    return static_cast<int>(moment / kMediaTimePerFrame);
  return static_cast<int>(
      std::min<LONGLONG>(kClipFrames - 1, 25 + (moment - kMediaTimePerSecond) / kSlowFrame));
}

TEST(LibavSourceTest, EditListsAndVariableFrameRatesShowTheFramesFfmpegShows) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct TimelineCase {
    const char* movie;
    LONGLONG length;  // ffprobe's
    int (*frameAt)(LONGLONG moment);
  };
  const TimelineCase cases[] = {
      {"editlist.mp4", 15000000, EditListFrameAt},
      {"vfr.mkv", 58400000, TwoRatesFrameAt},
      {"vfr.mp4", 58400000, TwoRatesFrameAt},
  };
  for (const TimelineCase& row : cases) {
    SCOPED_TRACE(row.movie);
    LibavSource source;
    TextBuffer failure;
    ASSERT_TRUE(source.Open(TestMovie(row.movie).c_str(), failure)) << failure.Chars();
    LONGLONG earliest = -1;
    LONGLONG latest = -1;
    source.SeekableRange(earliest, latest);
    EXPECT_EQ(0, earliest);
    EXPECT_EQ(row.length, latest);
    DibImage frame;
    ASSERT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
    const RECT whole = {0, 0, 320, 240};
    std::vector<LONGLONG> moments = SheetMoments(source, kSheetCells);
    for (LONGLONG moment : kUnorderedMoments) {
      if (moment < row.length)
        moments.push_back(moment);
    }
    for (LONGLONG moment : moments) {
      SCOPED_TRACE("moment " + std::to_string(moment));
      ASSERT_TRUE(source.FrameAt(moment, frame));
      EXPECT_EQ(row.frameAt(moment), ReadFrameNumber(frame, whole));
    }
  }
}

// The codecs a header names, as players name them, the sound of transport streams too.
TEST(LibavSourceTest, DescribesTheVideoAndSoundCodecs) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct StreamsCase {
    const char* movie;
    const char* video;
    const char* audio;
  };
  const StreamsCase cases[] = {
      {"bars320.mp4", "H.264", ""},         {"withsound.avi", "MPEG-4", "PCM"},
      {"sound-mp2.ts", "MPEG-2", "MP2"},    {"sound-eac3.ts", "H.264", "E-AC-3"},
      {"codecs\\prores.mov", "ProRes", ""}, {"codecs\\rv20.rm", "RealVideo 2", ""},
      {"codecs\\ffv1.mkv", "ffv1", ""},
  };
  for (const StreamsCase& row : cases) {
    SCOPED_TRACE(row.movie);
    LibavSource source;
    ASSERT_EQ(LibavSource::OpenResult::kOpened, source.OpenMovie(TestMovie(row.movie).c_str()));
    MovieSummary summary;
    source.DescribeStreams(summary);
    EXPECT_EQ(row.video, summary.videoCodec);
    EXPECT_EQ(row.audio, summary.audioCodec);
  }
}

// FFmpeg's own AV1 decoder drives hardware only: AV1 opens through dav1d built into avcodec, in
// every container that carries it, hidden reference frames and all.
TEST(LibavSourceTest, DecodesAv1ThroughDav1dInEachContainer) {
  const ClipCase av1Clips[] = {
      {"av1.mkv", {320, 240}},
      {"av1.mp4", {320, 240}},
      {"av1.ivf", {320, 240}},
  };
  ExpectExactFrames(av1Clips, MakeLibav, true);
}

TEST(LibavSourceTest, OpenTellsWhatTheFileHolds) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  TestFolder folder("libav-open");
  ASSERT_TRUE(folder.WriteFile("empty.avi", ""));
  ASSERT_TRUE(folder.WriteFile("text.ts", "This is a text file, not a movie.\n"));
  // A Matroska file cut short within its header, which its demuxer calls an I/O error; handed to
  // DirectShow, a fuzz run's such file kept it stuck for 8 s.
  constexpr size_t kCutHeaderBytes = 300;
  ASSERT_TRUE(folder.WriteFile("cut.mkv",
                               ReadWholeFile(TestMovie("bars352.mkv")).substr(0, kCutHeaderBytes)));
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
      // A sound file the libraries read: it holds no video.
      {TestMovie("tone.wav"), LibavSource::OpenResult::kNoVideo, false, kNoVideo},
      {TestMovie("notmovie.avi"), LibavSource::OpenResult::kNotAMovie, false, kUnsupportedFormat},
      // An MP4 by its bytes whose header is broken (a fuzz run found it).
      {FixturePath("fuzz/crashes-at-exit-damaged.mp4"), LibavSource::OpenResult::kDamaged, false,
       kNoVideo},
      {folder.PathOf("cut.mkv"), LibavSource::OpenResult::kDamaged, false, kNoVideo},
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
    EXPECT_EQ(opened, source.Open(row.path.c_str(), failure));
    EXPECT_EQ(std::string(row.failure), opened ? "" : failure.Chars());
    if (!opened) {
      DibImage frame;
      ASSERT_TRUE(frame.Create(16, 16, kFrameBitCount, nullptr));
      EXPECT_FALSE(source.FrameAt(0, frame)) << "a frame without a movie";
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

// Counts the pixels whose blue, green, red or fourth byte differ.
// The peak signal-to-noise ratio of `b` against `a`, in decibels, over the colour channels.
double Psnr(const DibImage& a, const DibImage& b) {
  double squares = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        const int difference = a.PixelAddress(x, y)[channel] - b.PixelAddress(x, y)[channel];
        squares += static_cast<double>(difference) * difference;
      }
    }
  }
  const double mean = squares / (3.0 * a.Width() * a.Height());
  return mean > 0 ? 10 * std::log10(255.0 * 255.0 / mean) : 99;
}

// Under Wine, the movies DirectShow decodes with FFmpeg's decoders and converts with GStreamer's
// fast arithmetic give the same pictures through the libraries but for rounding, at every
// moment either way of reaching it (a seek, or decoding on): the same frame, the same length.
// Many-coloured clips show any step of the arithmetic that differs more.
TEST(LibavSourceTest, TheLibrariesPicturesDifferFromWinesDirectShowByRoundingAlone) {
  if (!RunningUnderWine())
    GTEST_SKIP() << "the pictures compared are those of Wine's DirectShow";
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  const char* const movies[] = {
      "colours720.mp4",  // HD without colour information: BT.709
      "colours709.mkv",  // SD marked BT.709
      "odd.webm",        // 321 x 241: the last column and row
      "bars320.mp4",    "bars352.mkv", "hevc.mp4", "vp9.webm",
  };
  const LONGLONG extraMoments[] = {17500000, 2500000, 2399999, 19999999, 0, 12000000};
  for (const char* movie : movies) {
    RunOnOwnThread([movie, &extraMoments] {
      SCOPED_TRACE(movie);
      DirectShowSource directShow;
      LibavSource library;
      TextBuffer failure;
      ASSERT_TRUE(directShow.Open(TestMovie(movie).c_str(), failure)) << failure.Chars();
      ASSERT_TRUE(library.Open(TestMovie(movie).c_str(), failure)) << failure.Chars();
      const SIZE size = directShow.FrameSize();
      ASSERT_EQ(size.cx, library.FrameSize().cx);
      ASSERT_EQ(size.cy, library.FrameSize().cy);
      LONGLONG dsEarliest = -1, dsLatest = -1, avEarliest = -2, avLatest = -2;
      directShow.SeekableRange(dsEarliest, dsLatest);
      library.SeekableRange(avEarliest, avLatest);
      EXPECT_EQ(dsEarliest, avEarliest);
      EXPECT_EQ(dsLatest, avLatest);

      std::vector<LONGLONG> moments = SheetMoments(directShow, kSheetCells);
      moments.insert(moments.end(), std::begin(extraMoments), std::end(extraMoments));
      DibImage shown;
      DibImage converted;
      ASSERT_TRUE(shown.Create(size.cx, size.cy, kFrameBitCount, nullptr));
      ASSERT_TRUE(converted.Create(size.cx, size.cy, kFrameBitCount, nullptr));
      for (LONGLONG moment : moments) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        ASSERT_TRUE(directShow.FrameAt(moment, shown));
        ASSERT_TRUE(library.FrameAt(moment, converted));
        EXPECT_LE(kRoundingPsnr, Psnr(shown, converted));
      }
    });
  }
}

// keys.ts: forty seconds of interlaced MPEG-2 in a transport stream, a key frame every 15 frames.
constexpr LONGLONG kKeysTsLength = 400000000;
constexpr int kKeysTsFrames = static_cast<int>(kKeysTsLength / kMediaTimePerFrame);

int KeysTsFrameAt(LONGLONG moment) {
  const LONGLONG frame = moment / kMediaTimePerFrame;
  return moment < 0 ? 0 : frame < kKeysTsFrames ? static_cast<int>(frame) : kKeysTsFrames - 1;
}

// A transport stream has no index: the source seeks by its clock, a key-frame distance and a few
// frames before each moment so that it lands before it the first time, and decodes on only where
// the next moment lies closer than that. Every frame stays exact, and a cell costs about a
// key-frame distance of decoding, not the rest of the movie.
TEST(LibavSourceTest, SeeksInTransportStreamsLandBeforeTheMomentAndDecodeLittle) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  struct SheetCase {
    int cells;
    int seeks;
    // Frames decoded for the whole sheet, at most: from the last key frame at or before each
    // sought moment (15 frames between key frames, one shown early by the B-frames, one past it).
    int mostFrames;
  };
  const SheetCase cases[] = {
      {16, 16, 16 * 17},  // 2.5 s apart: a seek each
      {100, 1, 1000},     // 0.4 s apart, closer than a key-frame distance: decoded on
  };
  for (const SheetCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.cells) + " cells");
    LibavSource source;
    ASSERT_EQ(LibavSource::OpenResult::kOpened, source.OpenMovie(TestMovie("keys.ts").c_str()));
    LONGLONG earliest = -1;
    LONGLONG latest = -1;
    source.SeekableRange(earliest, latest);
    EXPECT_EQ(kKeysTsLength, latest);
    DibImage frame;
    ASSERT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
    const RECT whole = {0, 0, 320, 240};
    const LibavSource::ReadCounts before = source.Counts();
    for (LONGLONG moment : SheetMoments(source, row.cells)) {
      ASSERT_TRUE(source.FrameAt(moment, frame)) << moment;
      EXPECT_EQ(KeysTsFrameAt(moment), ReadFrameNumber(frame, whole)) << moment;
    }
    const LibavSource::ReadCounts after = source.Counts();
    EXPECT_EQ(row.seeks, after.seeks - before.seeks);
    EXPECT_EQ(0, after.lateSeeks - before.lateSeeks);
    EXPECT_LE(after.frames - before.frames, row.mostFrames);
  }

  // Moments one by one in any order: back and forth across key frames, repeated, one unit either
  // side of a frame's start, within a key-frame distance ahead, the very start and end.
  const LONGLONG moments[] = {
      371000000, 24000000, 23999999, 24000000,  24400000, 30000000, 1,         0,
      6000000,   5999999,  6400000,  399999999, 12000000, 11600000, 197000000, 203000000,
  };
  LibavSource source;
  ASSERT_EQ(LibavSource::OpenResult::kOpened, source.OpenMovie(TestMovie("keys.ts").c_str()));
  DibImage frame;
  ASSERT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
  const RECT whole = {0, 0, 320, 240};
  for (LONGLONG moment : moments) {
    ASSERT_TRUE(source.FrameAt(moment, frame)) << moment;
    EXPECT_EQ(KeysTsFrameAt(moment), ReadFrameNumber(frame, whole)) << moment;
  }
  EXPECT_EQ(0, source.Counts().lateSeeks);
}

// gops.ts: 20 s at 25 frames a second, key frames at frames 0, 15, 30 and 45, then every 99
// frames (144, 243, 342, 441). Measured at the start, the key-frame distance is 15 frames. After a
// seek the source skips a key frame that lies a whole distance before the moment, counting on
// another to come; here none comes before frame 243, and the read must still find its frame.
TEST(LibavSourceTest, KeyFramesFartherApartThanMeasuredStillGiveTheExactFrame) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES names no folder";
  const int frames[] = {
      160,  // key frame 144 is 16 frames back, the next at 243
      162, 200, 250, 20, 46, 143, 144, 499,
  };
  for (int number : frames) {
    SCOPED_TRACE("frame " + std::to_string(number));
    // A new source each time: what one read learns of the distances does not help the next.
    LibavSource source;
    ASSERT_EQ(LibavSource::OpenResult::kOpened, source.OpenMovie(TestMovie("gops.ts").c_str()));
    DibImage frame;
    ASSERT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
    const RECT whole = {0, 0, 320, 240};
    const LONGLONG moment = number * kMediaTimePerFrame + kMediaTimePerFrame / 2;
    ASSERT_TRUE(source.FrameAt(moment, frame));
    EXPECT_EQ(number, ReadFrameNumber(frame, whole));
  }
}

TEST_F(DisplayFidelityTest, LibavSourceShowsEveryMovieAsAPlayerDoes) {
  const SourceMaker make = [] { return std::unique_ptr<FrameSource>(new LibavSource); };
  for (const FidelityCase& row : FidelityCases())
    ExpectShownAsAPlayerDoes(make, row);
}

}  // namespace
