/*
 * Starts a program, then finds its windows and waits on them from outside by polling. Start stores
 * the process handles and id in process_, and the window search and the exit wait work on these,
 * so Start has to succeed first. A search goes through EnumWindows, which hands top-level windows
 * to LookAt one by one; a Wanted on the stack carries the criteria in and the hit out.
 */
#include "tools/ProgramProcess.h"

#include <cstring>

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 10000;

struct Wanted {
  DWORD processId;
  const char* className;
  const std::string* titlePrefix;
  HWND except;
  HWND found;
};

bool Matches(HWND window, const Wanted& wanted) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != wanted.processId || window == wanted.except || !IsWindowVisible(window))
    return false;
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  if (wanted.className && lstrcmpiA(name, wanted.className) != 0)
    return false;
  char title[512] = {};
  GetWindowTextA(window, title, sizeof(title));
  // An empty prefix compares zero characters, so a window with any title, or none, matches.
  return std::strncmp(title, wanted.titlePrefix->c_str(), wanted.titlePrefix->size()) == 0;
}

BOOL CALLBACK LookAt(HWND window, LPARAM param) {
  auto* wanted = reinterpret_cast<Wanted*>(param);
  if (!Matches(window, *wanted))
    return TRUE;
  wanted->found = window;
  // FALSE ends the enumeration at the first match; found stays null when nothing matches.
  return FALSE;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

ProgramProcess::~ProgramProcess() {
  if (!process_.hProcess)
    return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess only starts the ending, so wait for it before the handles go.
    WaitForSingleObject(process_.hProcess, kEndTimeoutMs);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool ProgramProcess::Start(const std::string& program, const std::string& arguments) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  const std::string folder = FolderOf(program);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process_) != 0;
}

HWND ProgramProcess::WaitForWindow(const char* className,
                                   const std::string& titlePrefix,
                                   HWND except,
                                   DWORD timeoutMs) const {
  // Looks at least once, even with a timeout of 0. The wait on the process is also the pause
  // between looks, so the loop ends early once the program has exited; with a timeout of 0 a miss
  // still costs up to 50 ms.
  const DWORD start = GetTickCount();
  do {
    Wanted wanted = {process_.dwProcessId, className, &titlePrefix, except, nullptr};
    EnumWindows(LookAt, reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found)
      return wanted.found;
  } while (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_TIMEOUT &&
           GetTickCount() - start < timeoutMs);
  return nullptr;
}

HWND ProgramProcess::WaitForMainDialog() const {
  WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
  HWND dialog = WaitForWindow("#32770", "Pindarel", nullptr, kStartTimeoutMs);
  // The command line is taken once the dialog shows; let it be read.
  if (dialog)
    WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
  return dialog;
}

bool ProgramProcess::WaitUntilHidden(HWND window, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  while (IsWindowVisible(window) && GetTickCount() - start < timeoutMs)
    Sleep(kPollMs);
  return !IsWindowVisible(window);
}

bool ProgramProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
  // On a timeout exitCode is left as the caller set it.
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
    return false;
  return GetExitCodeProcess(process_.hProcess, exitCode) != 0;
}
