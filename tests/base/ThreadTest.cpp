#include <windows.h>

#include <atomic>

#include "base/ScopedEvent.h"
#include "base/Thread.h"
#include "gtest/gtest.h"

namespace {

// A thread held on an event until the test lets it go, so that "still running" is certain.
struct Gate {
  ScopedEvent go;
  ScopedEvent done;
  DWORD threadId = 0;
  std::atomic<bool> finished{false};
};

unsigned __stdcall WaitAtGate(void* context) {
  Gate& gate = *static_cast<Gate*>(context);
  gate.threadId = GetCurrentThreadId();
  WaitForSingleObject(gate.go.Handle(), INFINITE);
  gate.finished = true;
  SetEvent(gate.done.Handle());
  return 0;
}

// Whether `handle` still names an open kernel object of this process.
bool HandleOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

// Runs off the caller's thread; a wait with a time-out gives up while the thread runs and keeps
// it held; Join waits for the end and closes the handle.
TEST(ThreadTest, RunsOffTheCallersThreadAndJoinWaitsForTheEnd) {
  Gate gate;
  Thread thread;
  EXPECT_FALSE(thread.Held());
  EXPECT_TRUE(thread.Wait(0));  // nothing held
  ASSERT_TRUE(thread.Start(WaitAtGate, &gate));
  EXPECT_TRUE(thread.Held());
  // A second thread is not started over the first.
  EXPECT_FALSE(thread.Start(WaitAtGate, &gate));

  EXPECT_FALSE(thread.Wait(0));
  EXPECT_FALSE(thread.Wait(10));
  EXPECT_TRUE(thread.Held());
  EXPECT_FALSE(gate.finished);

  SetEvent(gate.go.Handle());
  thread.Join();
  EXPECT_TRUE(gate.finished);
  EXPECT_FALSE(thread.Held());
  EXPECT_NE(0u, gate.threadId);
  EXPECT_NE(GetCurrentThreadId(), gate.threadId);
  thread.Join();  // again: nothing held
}

TEST(ThreadTest, WaitTrueOnceEndedAndTheHolderStartsAgain) {
  Gate first;
  Thread thread;
  ASSERT_TRUE(thread.Start(WaitAtGate, &first));
  SetEvent(first.go.Handle());
  ASSERT_TRUE(thread.Wait(INFINITE));
  EXPECT_TRUE(first.finished);
  EXPECT_FALSE(thread.Held());

  Gate second;
  ASSERT_TRUE(thread.Start(WaitAtGate, &second));
  SetEvent(second.go.Handle());
  thread.Join();
  EXPECT_TRUE(second.finished);
}

// The holder's end waits for the thread (what it works on may go right after) and closes the
// thread's handle.
TEST(ThreadTest, EndJoinsAndClosesTheHandle) {
  Gate gate;
  HANDLE handle = nullptr;
  {
    Thread thread;
    ASSERT_TRUE(thread.Start(WaitAtGate, &gate));
    handle = thread.Handle();
    ASSERT_TRUE(HandleOpen(handle));
    SetEvent(gate.go.Handle());
  }
  EXPECT_TRUE(gate.finished);
  EXPECT_FALSE(HandleOpen(handle));
}

// Detach closes the handle at once, without waiting: the thread runs on alone.
TEST(ThreadTest, DetachLetsGoWithoutWaiting) {
  Gate gate;
  HANDLE handle = nullptr;
  {
    Thread thread;
    ASSERT_TRUE(thread.Start(WaitAtGate, &gate));
    handle = thread.Handle();
    thread.Detach();
    EXPECT_FALSE(thread.Held());
    EXPECT_EQ(nullptr, thread.Handle());
    EXPECT_FALSE(HandleOpen(handle));
  }
  EXPECT_FALSE(gate.finished);
  SetEvent(gate.go.Handle());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gate.done.Handle(), INFINITE));
  EXPECT_TRUE(gate.finished);
}

}  // namespace
