#include <windows.h>

#include <atomic>
#include <vector>

#include "base/HelperThread.h"
#include "gtest/gtest.h"

namespace {

struct Piece {
  std::atomic<int>* counter = nullptr;
  DWORD sleepMs = 0;
  DWORD threadId = 0;
  int order = 0;
};

void Record(void* context) {
  Piece& piece = *static_cast<Piece*>(context);
  Sleep(piece.sleepMs);
  piece.threadId = GetCurrentThreadId();
  piece.order = ++*piece.counter;
}

// Pieces run one at a time, in the order given, off the caller's thread, and all on one thread
// kept from the first to the last.
TEST(HelperThreadTest, RunsPiecesInTurnOnOneKeptThread) {
  std::atomic<int> counter{0};
  std::vector<Piece> pieces(20);
  {
    HelperThread helper;
    for (size_t index = 0; index < pieces.size(); ++index) {
      pieces[index].counter = &counter;
      // A slow piece: the next one waits for it.
      pieces[index].sleepMs = index % 5 == 0 ? 20 : 0;
      helper.Run(Record, &pieces[index]);
    }
  }
  for (size_t index = 0; index < pieces.size(); ++index) {
    EXPECT_EQ(static_cast<int>(index) + 1, pieces[index].order) << index;
    EXPECT_NE(GetCurrentThreadId(), pieces[index].threadId) << index;
    EXPECT_EQ(pieces[0].threadId, pieces[index].threadId) << index;
  }
}

TEST(HelperThreadTest, JoinWaitsForThePieceAndCanBeRepeated) {
  std::atomic<int> counter{0};
  Piece piece{&counter, 50};
  HelperThread helper;
  helper.Join();  // nothing running yet
  ASSERT_TRUE(helper.TryRun(Record, &piece));
  helper.Join();
  EXPECT_EQ(1, counter.load());
  helper.Join();
  EXPECT_EQ(1, counter.load());
}

// The holder's end waits for a piece still running: what it works on may go right after.
TEST(HelperThreadTest, EndWaitsForTheRunningPiece) {
  std::atomic<int> counter{0};
  Piece piece{&counter, 100};
  {
    HelperThread helper;
    helper.Run(Record, &piece);
  }
  EXPECT_EQ(1, counter.load());
  EXPECT_NE(0u, piece.threadId);
}

}  // namespace
