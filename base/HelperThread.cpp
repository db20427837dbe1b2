/*
 * Hands work to a kept thread through two auto-reset events, while busy_, used on the caller's
 * side only, tells whether a done signal is still owed.
 */
#include "base/HelperThread.h"

HelperThread::~HelperThread() {
  Join();
  if (!thread_.Held())
    return;
  // Set before the event, so that the woken thread returns instead of calling body_.
  ending_ = true;
  SetEvent(workGiven_.Handle());
  thread_.Join();
}

void HelperThread::Run(Body body, void* context) {
  if (!TryRun(body, context))
    body(context);
}

bool HelperThread::TryRun(Body body, void* context) {
  Join();
  if (!thread_.Held() && !StartThread())
    return false;
  body_ = body;
  context_ = context;
  busy_ = true;
  SetEvent(workGiven_.Handle());
  return true;
}

void HelperThread::Join() {
  if (!busy_)
    return;
  // The wait uses up the signal; clearing busy_ keeps a second Join from waiting for ever.
  WaitForSingleObject(workDone_.Handle(), INFINITE);
  busy_ = false;
}

bool HelperThread::StartThread() {
  workGiven_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  workDone_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!workGiven_.Handle() || !workDone_.Handle())
    return false;
  return thread_.Start(ThreadMain, this);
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
