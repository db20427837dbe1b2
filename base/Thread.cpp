/*
 * Starts a thread and holds its handle until Wait, Join or Detach closes it; destruction waits
 * without limit.
 */
#include "base/Thread.h"

#include <process.h>

namespace {
constexpr unsigned kDefaultStackSize = 0;
}  // namespace

Thread::~Thread() {
  Join();
}

bool Thread::Start(Body body, void* context) {
  if (Held())
    return false;
  const uintptr_t thread = _beginthreadex(nullptr, kDefaultStackSize, body, context, 0, nullptr);
  // _beginthreadex returns 0 on failure, which becomes a null handle, so Held() reports the
  // outcome.
  handle_.Reset(reinterpret_cast<HANDLE>(thread));
  return Held();
}

bool Thread::Wait(DWORD limitMs) {
  if (!Held())
    return true;
  if (WaitForSingleObject(handle_.Handle(), limitMs) != WAIT_OBJECT_0)
    return false;
  handle_.Reset(nullptr);
  return true;
}

void Thread::Join() {
  Wait(INFINITE);
}

void Thread::Detach() {
  handle_.Reset(nullptr);
}
