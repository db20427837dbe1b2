#pragma once
#include <windows.h>

// One short piece of work on a thread of its own, joined before the next starts and at the
// latest when the holder goes. When no thread can be made, the work runs on the caller's.
class HelperThread {
 public:
  using Body = void (*)(void* context);

  HelperThread() = default;
  ~HelperThread() { Join(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Joins the work before, then runs `body(context)`.
  void Run(Body body, void* context);
  // Like Run, but when no thread can be made nothing runs: 0.
  bool TryRun(Body body, void* context);
  // Waits for the work to end; at once when none runs.
  void Join();

 private:
  static unsigned __stdcall ThreadMain(void* self);

  HANDLE thread_ = nullptr;
  Body body_ = nullptr;
  void* context_ = nullptr;
};
