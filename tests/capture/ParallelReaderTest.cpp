#include "capture/ParallelReader.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "capture/LibavSource.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kFrameBitCount = 32;
constexpr LONGLONG kSecond = 10000000;
// keys.mp4 and keys-interlaced.avi: 20 s of the barcode clip, a key frame every second.
constexpr LONGLONG kKeysLength = 20 * kSecond;
constexpr int kCells = 16;
constexpr LONGLONG kInterval = kKeysLength / kCells;
constexpr LONGLONG kFirst = kInterval / 2;
// keys.ts: 40 s of interlaced MPEG-2 in a transport stream, a key frame every 15 frames (0.6 s).
constexpr LONGLONG kTsInterval = 40 * kSecond / kCells;
constexpr LONGLONG kTsFirst = kTsInterval / 2;

const RECT kWholeFrame = {0, 0, 320, 240};

class ParallelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TestMovie("").empty()) << "PINDAREL_TEST_MOVIES names no folder";
    ASSERT_TRUE(frame_.Create(320, 240, kFrameBitCount, nullptr));
  }

  void Open(LibavSource& source, const char* movie) {
    ASSERT_EQ(LibavSource::OpenResult::kOpened, source.OpenMovie(TestMovie(movie).c_str()));
  }

  // The frame of `moment` read the ordinary way, on a source of its own.
  std::vector<BYTE> ReadAlone(const char* movie, LONGLONG moment) {
    LibavSource alone;
    DibImage frame;
    EXPECT_EQ(LibavSource::OpenResult::kOpened, alone.OpenMovie(TestMovie(movie).c_str()));
    EXPECT_TRUE(frame.Create(320, 240, kFrameBitCount, nullptr));
    EXPECT_TRUE(alone.FrameAt(moment, frame));
    return Bytes(frame);
  }

  static std::vector<BYTE> Bytes(const DibImage& frame) {
    const BYTE* bits = frame.Bits();
    return bits ? std::vector<BYTE>(bits,
                                    bits + static_cast<size_t>(frame.Stride()) * frame.Height())
                : std::vector<BYTE>();
  }

  static int FrameOf(LONGLONG moment) { return static_cast<int>(moment / kMediaTimePerFrame); }

  DibImage frame_;
};

constexpr int kTwoCores = 2;

// Moments with key frames between them split into runs, two read at once; where no key frame
// lies between, nothing starts. MPEG streams have no index: there, moments split where they lie
// a key-frame distance apart (as measured at open), where a seek costs less than decoding on.
TEST_F(ParallelReaderTest, StartsOnlyWhereTheMomentsSplitAtKeyFrames) {
  struct StartCase {
    const char* movie;
    LONGLONG first;
    LONGLONG interval;
    int count;
    bool starts;
  };
  const StartCase cases[] = {
      {"keys.mp4", kFirst, kInterval, kCells, true},
      {"keys-interlaced.avi", kFirst, kInterval, kCells, true},
      // Two moments between every two key frames.
      {"keys.mp4", kFirst, kSecond / 2, kCells, true},
      {"keys.mp4", kFirst, kInterval, 1, false},
      // One key frame in all.
      {"bars320.mp4", kSecond / 10, kSecond * 12 / 10, 2, false},
      // Transport streams: a key frame every second, every 0.6 s.
      {"h264.ts", kSecond / 10, kSecond * 12 / 10, 2, true},
      {"h264.ts", kSecond / 10, kSecond * 4 / 10, 2, false},
      {"keys.ts", kTsFirst, kTsInterval, kCells, true},
      {"keys.ts", kSecond * 3, kSecond / 4, 24, false},
      {"keys.ts", kTsFirst, kTsInterval, 1, false},
  };
  for (const StartCase& row : cases) {
    SCOPED_TRACE(std::string(row.movie) + ", " + std::to_string(row.count) + " moments every " +
                 std::to_string(row.interval));
    LibavSource primary;
    Open(primary, row.movie);
    ParallelReader reader;
    EXPECT_EQ(row.starts, reader.Start(primary, TestMovie(row.movie).c_str(), row.first,
                                       row.interval, row.count, kTwoCores));
    EXPECT_EQ(row.starts, reader.Running());
    if (!row.starts) {
      EXPECT_EQ(ParallelReader::kNotAhead, reader.Take(row.first, frame_));
      // The source is untouched: it reads as before.
      EXPECT_TRUE(primary.FrameAt(row.first, frame_));
      EXPECT_EQ(FrameOf(row.first), ReadFrameNumber(frame_, kWholeFrame));
    }
  }
}

// Every moment read ahead gives the very frame reading it alone gives, and then the primary
// source is the caller's again.
TEST_F(ParallelReaderTest, FramesReadAheadAreTheFramesReadAlone) {
  struct AheadCase {
    const char* movie;
    LONGLONG first;
    LONGLONG interval;
    int count;
  };
  const AheadCase cases[] = {
      {"keys.mp4", kFirst, kInterval, kCells},
      {"keys-interlaced.avi", kFirst, kInterval, kCells},
      {"keys.ts", kTsFirst, kTsInterval, kCells},
      // 16 frames apart, one more than between key frames: every place between two key frames.
      {"keys.ts", kSecond / 50, kSecond * 16 / 25, 40},
  };
  // One core, two, and more decoders than runs can use: the pictures must not depend on them.
  for (const AheadCase& row : cases)
    for (const int cores : {1, 2, 9}) {
      const char* movie = row.movie;
      SCOPED_TRACE(std::string(movie) + ", " + std::to_string(row.count) + " moments, " +
                   std::to_string(cores) + " cores");
      LibavSource primary;
      Open(primary, movie);
      ParallelReader reader;
      ASSERT_TRUE(reader.Start(primary, TestMovie(movie).c_str(), row.first, row.interval,
                               row.count, cores));
      EXPECT_LE(2, reader.Plan().Decoders());
      EXPECT_GE(std::max(2, cores), reader.Plan().Decoders() * reader.Plan().ThreadsPerDecoder());
      for (int cell = 0; cell < row.count; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const LONGLONG moment = row.first + cell * row.interval;
        ASSERT_EQ(1, reader.Take(moment, frame_));
        ASSERT_EQ(320, frame_.Width());
        ASSERT_EQ(240, frame_.Height());
        EXPECT_EQ(FrameOf(moment), ReadFrameNumber(frame_, kWholeFrame));
        EXPECT_TRUE(ReadAlone(movie, moment) == Bytes(frame_)) << "the frames differ";
      }
      EXPECT_FALSE(reader.Running());
      // Back to the caller, before the moments it last read.
      ASSERT_TRUE(primary.FrameAt(kSecond, frame_));
      EXPECT_EQ(FrameOf(kSecond), ReadFrameNumber(frame_, kWholeFrame));
    }
}

// A moment out of turn or a stop half-way ends the reading; the primary source then reads on by
// itself, from any moment.
TEST_F(ParallelReaderTest, AnyOtherMomentEndsTheReadingAndTheSourceReadsOn) {
  struct EndCase {
    const char* label;
    int takenBefore;
    bool outOfTurn;
  };
  const EndCase cases[] = {
      {"first moment out of turn", 0, true},
      {"out of turn after three", 3, true},
      {"stopped after five", 5, false},
  };
  for (const EndCase& row : cases) {
    SCOPED_TRACE(row.label);
    LibavSource primary;
    Open(primary, "keys.mp4");
    ParallelReader reader;
    ASSERT_TRUE(
        reader.Start(primary, TestMovie("keys.mp4").c_str(), kFirst, kInterval, kCells, kTwoCores));
    for (int cell = 0; cell < row.takenBefore; ++cell)
      ASSERT_EQ(1, reader.Take(kFirst + cell * kInterval, frame_));
    const LONGLONG other = kFirst + 11 * kInterval + kSecond / 5;
    if (row.outOfTurn)
      EXPECT_EQ(ParallelReader::kNotAhead, reader.Take(other, frame_));
    else
      reader.Stop();
    EXPECT_FALSE(reader.Running());
    EXPECT_EQ(ParallelReader::kNotAhead, reader.Take(kFirst + row.takenBefore * kInterval, frame_));
    for (const LONGLONG moment : {other, kFirst, kKeysLength - kSecond / 10}) {
      ASSERT_TRUE(primary.FrameAt(moment, frame_));
      EXPECT_EQ(FrameOf(moment), ReadFrameNumber(frame_, kWholeFrame)) << moment;
    }
  }

  // Interlaced MPEG-4 part 2 says so only in its frames: read ahead, they still give the frames
  // of their moments.
  LibavSource primary;
  Open(primary, "keys-interlaced.avi");
  ParallelReader reader;
  ASSERT_TRUE(reader.Start(primary, TestMovie("keys-interlaced.avi").c_str(), kFirst, kInterval,
                           kCells, kTwoCores));
  for (int cell = 0; cell < 3; ++cell) {
    const LONGLONG moment = kFirst + cell * kInterval;
    ASSERT_EQ(1, reader.Take(moment, frame_));
    EXPECT_EQ(FrameOf(moment), ReadFrameNumber(frame_, kWholeFrame)) << moment;
  }
  EXPECT_TRUE(reader.Running());
}

}  // namespace
