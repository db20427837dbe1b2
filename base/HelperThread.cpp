/*
 * Hands work to a reusable thread through two events. TryRun joins the previous work, fills body_
 * and context_, then signals workGiven_; ThreadMain runs the body and signals workDone_, which
 * Join waits for.
 */
#include "base/HelperThread.h"

#include <process.h>

namespace {
constexpr unsigned kDefaultStackSize = 0;
}  // namespace

HelperThread::~HelperThread() {
  // Work must finish before ending_ is set, or the thread could exit without running it.
  Join();
  if (!thread_.Handle())
    return;
  ending_ = true;
  SetEvent(workGiven_.Handle());
  WaitForSingleObject(thread_.Handle(), INFINITE);
}

void HelperThread::Run(Body body, void* context) {
  if (!TryRun(body, context))
    body(context);
}

bool HelperThread::TryRun(Body body, void* context) {
  Join();
  if (!thread_.Handle() && !StartThread())
    return false;
  body_ = body;
  context_ = context;
  busy_ = true;
  SetEvent(workGiven_.Handle());
  return true;
}

void HelperThread::Join() {
  // workDone_ resets after one wait, so a second wait without new work would block forever.
  if (!busy_)
    return;
  WaitForSingleObject(workDone_.Handle(), INFINITE);
  busy_ = false;
}

bool HelperThread::StartThread() {
  workGiven_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  workDone_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!workGiven_.Handle() || !workDone_.Handle())
    return false;
  // _beginthreadex, not CreateThread: the work may use the C library.
  const uintptr_t thread = _beginthreadex(nullptr, kDefaultStackSize, ThreadMain, this, 0, nullptr);
  thread_.Reset(reinterpret_cast<HANDLE>(thread));
  // _beginthreadex returns 0 on failure, leaving no thread, so the next TryRun tries again.
  return thread_.Handle() != nullptr;
}

unsigned __stdcall HelperThread::ThreadMain(void* self) {
  HelperThread* helper = static_cast<HelperThread*>(self);
  for (;;) {
    WaitForSingleObject(helper->workGiven_.Handle(), INFINITE);
    if (helper->ending_)
      return 0;
    helper->body_(helper->context_);
    SetEvent(helper->workDone_.Handle());
  }
}
