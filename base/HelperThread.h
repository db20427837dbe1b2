#pragma once
#include <windows.h>

#include "base/ScopedHandle.h"
#include "base/Thread.h"

// One short piece of work at a time on a thread of its own, joined before the next starts and at
// the latest when the holder goes. The thread is made for the first piece and kept for the next
// ones: under Wine a new thread costs about a millisecond, a sheet asks for one per cell. When no
// thread can be made, the work runs on the caller's.
class HelperThread {
 public:
  using Body = void (*)(void* context);

  HelperThread() = default;
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Joins the work before, then runs `body(context)`.
  void Run(Body body, void* context);
  // Like Run, but when no thread can be made nothing runs: 0.
  bool TryRun(Body body, void* context);
  // Waits for the work to end; at once when none runs.
  void Join();

 private:
  bool StartThread();
  static unsigned __stdcall ThreadMain(void* self);

  Thread thread_;
  // Auto-reset: one piece of work (or the end) handed over; one piece done.
  ScopedHandle workGiven_;
  ScopedHandle workDone_;
  bool busy_ = false;
  bool ending_ = false;
  Body body_ = nullptr;
  void* context_ = nullptr;
};
