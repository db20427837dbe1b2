#pragma once
#include <windows.h>

#include <memory>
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
  // The program already in `folder` (an unpacked archive): nothing is copied or removed.
  struct InPlace {};
  ProgramCopy(InPlace, const std::string& folder);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool copied() const { return copied_; }
  // The folder a copy was made in (not for a program in place).
  const TestFolder& folder() const { return *folder_; }
  const std::string& path() const { return path_; }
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
  // A visible top-level window of the program whose title begins with `prefix`; null after
  // timeoutMs or when the program ended.
  HWND WaitForTitle(const std::string& prefix, DWORD timeoutMs) const;
  // Presses the main dialog's create button as a click does and waits for the preview window to
  // say the run is finished: that window, or null after timeoutMs. `filling` is called once with
  // the preview window while it fills, when it is seen doing so.
  HWND CreateAndWaitForFinish(HWND dialog, DWORD timeoutMs, void (*filling)(HWND preview));
  // The exit code, or STILL_ACTIVE when the process did not end in time.
  DWORD WaitForExit() const;

  // The settings file beside the program, or kMissingFile.
  std::string Settings() const;

 private:
  bool Launch(std::string commandLine, STARTUPINFOA& startup, BOOL inheritHandles);

  std::unique_ptr<TestFolder> folder_;
  std::string path_;
  bool copied_ = false;
  PROCESS_INFORMATION process_ = {};
};
