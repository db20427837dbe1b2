#pragma once
#include <windows.h>

class TextBuffer;

// Name of the mutex that keeps a second copy of the program from running.
constexpr const char kSingleInstanceMutexName[] = "*Pindarel*";

// The process's life cycle: common controls, the single-instance check, the message loop,
// and where the executable lives. No state of its own.
class Application {
 public:
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // 1 when the program may run; 0 when another copy holds the mutex or it cannot be made.
  // A null name skips the check.
  int Initialize(const char* mutexName);
  // Runs until WM_QUIT (or a failed GetMessageA); returns the quit code.
  int RunMessageLoop(HWND mainDialog);
  // The executable's folder, without a trailing separator. 0 with the buffer unchanged when
  // the executable's path cannot be obtained.
  int GetModuleFolder(TextBuffer& folder) const;
};

extern Application TheApplication;
