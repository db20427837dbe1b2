#pragma once
#include <windows.h>

// A slim reader/writer lock taken exclusively only: what threads of this program share is kept
// apart with it, held through a Guard for a scope.
class ExclusiveLock {
 public:
  ExclusiveLock() = default;
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  // Holds the lock from its making to its end. Not re-entrant: a thread that holds it already
  // would wait for itself.
  class Guard {
   public:
    explicit Guard(ExclusiveLock& lock) : lock_(lock.lock_) { AcquireSRWLockExclusive(&lock_); }
    ~Guard() { ReleaseSRWLockExclusive(&lock_); }
    Guard(const Guard&) = delete;
    // Lets the lock go until `condition` is woken (WakeAllConditionVariable), then holds it again.
    void Wait(CONDITION_VARIABLE& condition) {
      SleepConditionVariableSRW(&condition, &lock_, INFINITE, 0);
    }
    Guard& operator=(const Guard&) = delete;

   private:
    SRWLOCK& lock_;
  };

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};
