#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/ExclusiveLock.h"
#include "capture/SaveTurn.h"

// The numbers of the sheets of a folder run that makes several numbered sheets at once: each
// sheet's save waits until every movie queued before it is done, and takes the first number
// plus the sheets saved (or skipped) before it, as one movie at a time numbers them. Run control
// tells it, on the user-interface thread, how each movie ended; the workers wait on their own.
class NumberedSaves : public SaveTurn {
 public:
  NumberedSaves() = default;
  NumberedSaves(const NumberedSaves&) = delete;
  NumberedSaves& operator=(const NumberedSaves&) = delete;

  // A new run of `movies` queue entries whose first sheet is numbered `firstNumber`.
  void Reset(int32_t firstNumber, int32_t movies);
  // The movie of `entry` is done: `numbered` when its sheet took a number (saved, or made
  // before and skipped).
  void Done(int32_t entry, bool numbered);
  // Every save still waiting, and any to come, gives up: the run is stopped.
  void Stop();

  bool AwaitTurn(int32_t entry, int32_t& serialNumber) override;

 private:
  ExclusiveLock lock_;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  // 0: not done; 1: done without a number; 2: done with one.
  std::vector<char> ends_;
  // Every entry before this one is done, and this many of them took a number.
  int32_t next_ = 0;
  int32_t numberedBefore_ = 0;
  int32_t firstNumber_ = 0;
  bool stopped_ = false;
};
