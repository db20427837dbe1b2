#include <windows.h>

#include "base/ExclusiveLock.h"
#include "base/ScopedEvent.h"
#include "base/Thread.h"
#include "gtest/gtest.h"

namespace {

struct Contender {
  ExclusiveLock* lock = nullptr;
  ScopedEvent trying;
  bool entered = false;
};

unsigned __stdcall TakeTheLock(void* context) {
  Contender& contender = *static_cast<Contender*>(context);
  SetEvent(contender.trying.Handle());
  ExclusiveLock::Guard held(*contender.lock);
  contender.entered = true;
  return 0;
}

// Another thread's guard waits while one is held, and gets the lock once it is let go of.
TEST(ExclusiveLockTest, AGuardKeepsOtherThreadsOutUntilItGoes) {
  ExclusiveLock lock;
  Contender contender;
  contender.lock = &lock;
  Thread thread;
  {
    ExclusiveLock::Guard held(lock);
    ASSERT_TRUE(thread.Start(TakeTheLock, &contender));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(contender.trying.Handle(), INFINITE));
    // Without the lock the thread would have ended long before.
    EXPECT_FALSE(thread.Wait(200));
  }
  thread.Join();
  EXPECT_TRUE(contender.entered);
  // Let go of by the other thread too: this one takes it again.
  ExclusiveLock::Guard again(lock);
}

}  // namespace
