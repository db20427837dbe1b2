#include "base/HelperThread.h"

#include <process.h>

namespace {
constexpr unsigned kDefaultStackSize = 0;
}  // namespace

void HelperThread::Run(Body body, void* context) {
  if (!TryRun(body, context))
    body(context);
}

bool HelperThread::TryRun(Body body, void* context) {
  Join();
  body_ = body;
  context_ = context;
  const uintptr_t thread = _beginthreadex(nullptr, kDefaultStackSize, ThreadMain, this, 0, nullptr);
  if (thread == 0)
    return false;
  thread_ = reinterpret_cast<HANDLE>(thread);
  return true;
}

void HelperThread::Join() {
  if (!thread_)
    return;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

unsigned __stdcall HelperThread::ThreadMain(void* self) {
  HelperThread* helper = static_cast<HelperThread*>(self);
  helper->body_(helper->context_);
  return 0;
}
