#pragma once
#include <windows.h>

#include <string>

// The real program started as a separate process, as a user starts it, and found again through
// its top-level windows. A process still running when the holder goes is ended.
class ProgramProcess {
 public:
  ProgramProcess() = default;
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts `program` with `arguments` after its quoted name, in the program's own folder (where
  // its settings file is).
  bool Start(const std::string& program, const std::string& arguments);

  // A visible top-level window of the program of class `className` (any when null) whose title
  // begins with `titlePrefix`, other than `except`; null after timeoutMs or once the program ended.
  HWND WaitForWindow(const char* className,
                     const std::string& titlePrefix,
                     HWND except,
                     DWORD timeoutMs) const;
  // The main dialog, once the program has taken its command line and waits for input.
  HWND WaitForMainDialog() const;
  // True when `window` is hidden or gone within timeoutMs.
  bool WaitUntilHidden(HWND window, DWORD timeoutMs) const;
  // True when the program ended within timeoutMs; its exit code goes to `exitCode`.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode) const;

 private:
  PROCESS_INFORMATION process_ = {};
};
