#include "sheet/ReadPlan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr int64_t k720p = 1280 * 720 * 3 / 2;
constexpr int64_t k1080p = 1920 * 1080 * 3 / 2;
constexpr int64_t k2160p = 3840 * 2160 * 3 / 2;

// `cells` moments with a key frame before every `every`-th one (0: none after the first).
std::vector<bool> RunsOf(int cells, int every) {
  std::vector<bool> before(static_cast<size_t>(cells), false);
  for (int cell = 1; every > 0 && cell < cells; ++cell)
    before[static_cast<size_t>(cell)] = cell % every == 0;
  return before;
}

int Longest(const std::vector<int>& runEnds) {
  int longest = 0;
  for (size_t run = 0; run < runEnds.size(); ++run)
    longest = std::max(longest, runEnds[run] - (run == 0 ? 0 : runEnds[run - 1]));
  return longest;
}

// The plan follows from the runs, the cores and the picture size alone: as many decoders as runs
// and cores allow, threads for the cores left, slots for the decoders' runs, all within the
// memory budget; fewer threads go before fewer decoders.
TEST(ReadPlan, SpreadsTheRunsOverTheCoresWithinTheBudget) {
  struct Case {
    const char* label;
    int cells;
    int every;  // a key frame before every every-th moment
    int cores;
    int64_t pictureBytes;
    int decoders;  // 0: no plan
    int threads;
    int slots;
    // The pictures a decoder of the movie keeps: 5 for references and reordering, 3 for a
    // stream of one reference and no B-frames (as x264's fastest preset writes), 7 with B-frames.
    int decoderPictures = 5;
  };
  const Case cases[] = {
      {"720p, a run per cell, 15 cores", 100, 1, 15, k720p, 15, 1, 15},
      {"720p, a run per cell, 2 cores", 100, 1, 2, k720p, 2, 1, 2},
      {"720p, a run per cell, 1 core: two decoders still", 100, 1, 1, k720p, 2, 1, 2},
      {"720p, a run per cell, 64 cores: memory caps the decoders", 100, 1, 64, k720p, 28, 1, 28},
      {"sparse 1080p: 16 cells, 15 cores", 16, 1, 15, k1080p, 12, 1, 12},
      {"sparse 720p: 16 cells, 64 cores: threads for the cores left", 16, 1, 64, k720p, 16, 3, 16},
      {"4 runs on 16 cores: 4 threads each", 16, 4, 16, k720p, 4, 4, 16},
      {"4 runs on 15 cores", 16, 4, 15, k720p, 4, 3, 16},
      {"dense 1080p, runs of 3, 15 cores: memory caps the decoders", 100, 3, 15, k1080p, 9, 1, 27},
      {"dense 1080p, runs of 3, 2 cores", 100, 3, 2, k1080p, 2, 1, 6},
      {"4K, runs of 3, 15 cores", 100, 3, 15, k2160p, 2, 1, 6},
      {"4K, runs of 3, 2 cores", 100, 3, 2, k2160p, 2, 1, 6},
      {"4K, runs of 12: too long for the budget", 100, 12, 15, k2160p, 0, 0, 0},
      {"dense 1080p with one reference: more decoders fit", 100, 3, 15, k1080p, 12, 1, 36, 3},
      {"4K with one reference", 100, 3, 15, k2160p, 3, 1, 9, 3},
      {"4K with B-frames: no plan fits", 100, 3, 15, k2160p, 0, 0, 0, 7},
      {"one run", 100, 0, 15, k720p, 0, 0, 0},
      {"one cell", 1, 1, 15, k720p, 0, 0, 0},
      {"no picture size", 100, 1, 15, 0, 0, 0, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    const ReadPlan plan = ReadPlan::Make(RunsOf(row.cells, row.every), row.cores, row.pictureBytes,
                                         row.decoderPictures);
    EXPECT_EQ(row.decoders > 0, plan.Reads());
    EXPECT_EQ(row.decoders, plan.Decoders());
    EXPECT_EQ(row.threads, plan.ThreadsPerDecoder());
    EXPECT_EQ(row.slots, plan.Slots());
    if (!plan.Reads())
      continue;
    EXPECT_LE(plan.MemoryBytes(row.pictureBytes, row.decoderPictures),
              ReadPlan::kMemoryBudgetBytes);
    EXPECT_LE(plan.Decoders() * plan.ThreadsPerDecoder(), std::max(2, row.cores));
    EXPECT_GE(plan.Slots(), Longest(plan.RunEnds()));
    EXPECT_EQ(row.cells, plan.RunEnds().back());
  }
}

// Runs split exactly where key frames lie between moments, however unevenly.
TEST(ReadPlan, RunsEndWhereKeyFramesLie) {
  std::vector<bool> before(12, false);
  for (int cell : {1, 2, 7, 11})
    before[static_cast<size_t>(cell)] = true;
  const ReadPlan plan = ReadPlan::Make(before, 4, k720p, 5);
  ASSERT_TRUE(plan.Reads());
  EXPECT_EQ((std::vector<int>{1, 2, 7, 11, 12}), plan.RunEnds());
  // Four runs in a row hold at most 11 cells (runs of 1, 1, 5, 4 and 1 cells).
  EXPECT_EQ(11, plan.Slots());
  EXPECT_EQ(4, plan.Decoders());
}

// Without a plan one decoder reads every moment with frame threads: all the cores, unless its
// pictures would take more than the budget.
TEST(ReadPlan, OneDecoderAloneKeepsItsThreadsWithinTheBudget) {
  struct Case {
    const char* label;
    int cores;
    int64_t pictureBytes;
    int decoderPictures;
    int threads;
  };
  const Case cases[] = {
      {"1080p, 15 cores", 15, k1080p, 5, 15},
      {"1080p, 64 cores: 5 + 2 x 35 pictures fill the budget", 64, k1080p, 5, 36},
      {"4K, 15 cores, one reference", 15, k2160p, 3, 8},
      {"4K, 15 cores, B-frames", 15, k2160p, 7, 6},
      {"4K, 2 cores", 2, k2160p, 7, 2},
      {"1 core", 1, k2160p, 7, 1},
      {"a picture larger than the budget: one thread", 15, ReadPlan::kMemoryBudgetBytes, 5, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.threads,
              ReadPlan::ThreadsAlone(row.cores, row.pictureBytes, row.decoderPictures));
  }
}

}  // namespace
