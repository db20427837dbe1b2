#pragma once
#include <windows.h>

#include <string>

#include "tests/common/TestFolder.h"

// build/out/Pindarel.exe: the folder above this test program's.
std::string ProgramPath();

// What an unattended run left: its exit code (STILL_ACTIVE when it did not end in time) and its
// standard streams, the lines of Wine's and GStreamer's own chatter left out of `errors`.
struct ProgramResult {
  DWORD exitCode = STILL_ACTIVE;
  std::string output;
  std::string errors;
};

// One copy of the program (and FFmpeg's DLLs) in a folder of its own, so that the settings file
// beside it is this test's alone. Processes still running at the end are ended.
class ProgramCopy {
 public:
  // `base`: the folder to make it in, the working folder when null.
  explicit ProgramCopy(const char* name, const char* base = nullptr);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool copied() const { return copied_; }
  const TestFolder& folder() const { return folder_; }
  HANDLE process() const { return process_.hProcess; }

  // Starts the program with `arguments` after its quoted name, as the shell does.
  bool Start(const std::string& arguments);
  // Starts the program with exactly this command line, its own name included.
  bool StartWithCommandLine(std::string commandLine);
  // Runs the program with `arguments`, its standard output and error going to pipes, and waits
  // for it to end (timeoutMs at most).
  ProgramResult Run(const std::string& arguments, DWORD timeoutMs);

  // The shown main dialog, once the program waits for input; null after the timeout.
  HWND WaitForMainDialog() const;
  // The exit code, or STILL_ACTIVE when the process did not end in time.
  DWORD WaitForExit() const;

  std::string Settings() const { return folder_.ReadFile("Pindarel.ini"); }

 private:
  bool Launch(std::string commandLine, STARTUPINFOA& startup, BOOL inheritHandles);

  TestFolder folder_;
  bool copied_ = false;
  PROCESS_INFORMATION process_ = {};
};
