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
      {"one run", 100, 0, 15, k720p, 0, 0, 0},
      {"one cell", 1, 1, 15, k720p, 0, 0, 0},
      {"no picture size", 100, 1, 15, 0, 0, 0, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    const ReadPlan plan = ReadPlan::Make(RunsOf(row.cells, row.every), row.cores, row.pictureBytes);
    EXPECT_EQ(row.decoders > 0, plan.Reads());
    EXPECT_EQ(row.decoders, plan.Decoders());
    EXPECT_EQ(row.threads, plan.ThreadsPerDecoder());
    EXPECT_EQ(row.slots, plan.Slots());
    if (!plan.Reads())
      continue;
    EXPECT_LE(plan.MemoryBytes(row.pictureBytes), ReadPlan::kMemoryBudgetBytes);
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
  const ReadPlan plan = ReadPlan::Make(before, 4, k720p);
  ASSERT_TRUE(plan.Reads());
  EXPECT_EQ((std::vector<int>{1, 2, 7, 11, 12}), plan.RunEnds());
  // Four runs in a row hold at most 11 cells (runs of 1, 1, 5, 4 and 1 cells).
  EXPECT_EQ(11, plan.Slots());
  EXPECT_EQ(4, plan.Decoders());
}

}  // namespace
