/*
 * Lets workers save numbered sheets in queue order. Reset sizes the table for a run, Done records
 * an entry's end and wakes the workers blocked in AwaitTurn, and Stop makes them give up. One lock
 * guards all of this state.
 */
#include "app/NumberedSaves.h"

namespace {
constexpr char kNotDone = 0;
constexpr char kDoneUnnumbered = 1;
constexpr char kDoneNumbered = 2;
}  // namespace

void NumberedSaves::Reset(int32_t firstNumber, int32_t movies) {
  ExclusiveLock::Guard guard(lock_);
  ends_.assign(static_cast<size_t>(movies > 0 ? movies : 0), kNotDone);
  next_ = 0;
  numberedBefore_ = 0;
  firstNumber_ = firstNumber;
  stopped_ = false;
}

void NumberedSaves::Done(int32_t entry, bool numbered) {
  ExclusiveLock::Guard guard(lock_);
  if (entry < 0 || static_cast<size_t>(entry) >= ends_.size())
    return;
  ends_[static_cast<size_t>(entry)] = numbered ? kDoneNumbered : kDoneUnnumbered;
  // Entries may end out of order: if 1 ends before 0, next_ stays 0, then moves to 2.
  while (static_cast<size_t>(next_) < ends_.size() &&
         ends_[static_cast<size_t>(next_)] != kNotDone) {
    numberedBefore_ += ends_[static_cast<size_t>(next_)] == kDoneNumbered ? 1 : 0;
    ++next_;
  }
  WakeAllConditionVariable(&changed_);
}

void NumberedSaves::Stop() {
  ExclusiveLock::Guard guard(lock_);
  stopped_ = true;
  WakeAllConditionVariable(&changed_);
}

bool NumberedSaves::AwaitTurn(int32_t entry, int32_t& serialNumber) {
  ExclusiveLock::Guard guard(lock_);
  while (!stopped_ && next_ < entry)
    guard.Wait(changed_);
  if (stopped_)
    return false;
  // With first number 5, entry 0 numbered and 1 not, entry 2 gets 6.
  serialNumber = firstNumber_ + numberedBefore_;
  return true;
}
