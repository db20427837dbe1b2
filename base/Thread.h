#pragma once
#include <windows.h>

#include "base/ScopedHandle.h"

// Owns one thread, started with _beginthreadex (not CreateThread: the code on it uses the C
// library), and waits for it when the holder goes. A thread that must not be waited for (a call
// given up on) is let go of with Detach: it finishes alone.
class Thread {
 public:
  // The thread's own function, as _beginthreadex takes it; it must not rely on the holder, which
  // may have let go of it.
  using Body = unsigned(__stdcall*)(void* context);

  Thread() = default;
  // Joins.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs `body(context)` on a new thread; false when none could be made, or one is held already.
  bool Start(Body body, void* context);
  // Whether a thread is held (started and neither joined nor let go of).
  bool Held() const { return handle_.Handle() != nullptr; }
  // The thread's handle while held, null otherwise.
  HANDLE Handle() const { return handle_.Handle(); }
  // Waits up to `limitMs` for the thread to end: true when it has (or none is held), and the
  // handle is closed; false while it still runs, and it stays held.
  bool Wait(DWORD limitMs);
  // Waits until the thread has ended and closes its handle. At once when none is held.
  void Join();
  // Closes the handle without waiting; the thread runs on alone.
  void Detach();

 private:
  ScopedHandle handle_;
};
