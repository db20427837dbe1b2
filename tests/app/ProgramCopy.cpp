#include "tests/app/ProgramCopy.h"

#include <sstream>

#include "harness/ProgramTexts.h"
#include "resources/resource.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WindowDriving.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kEndTimeoutMs = 15000;
constexpr int kPollMs = 20;

struct WindowSearch {
  DWORD process;
  const char* className;  // null for any
  std::string titlePrefix;
  HWND found;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  if (process == search->process && IsWindowVisible(window) &&
      (!search->className || lstrcmpA(className, search->className) == 0) &&
      TextOf(window).compare(0, search->titlePrefix.size(), search->titlePrefix) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Both ends of an anonymous pipe; the child inherits the write end.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    if (CreatePipe(&read, &write, &inherit, 0))
      SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    if (read)
      CloseHandle(read);
    CloseWrite();
  }
  void CloseWrite() {
    if (write)
      CloseHandle(write);
    write = nullptr;
  }
  // Whatever has arrived so far.
  void Drain(std::string& into) const {
    DWORD available = 0;
    while (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(read, &chunk[0], available, &got, nullptr) || got == 0)
        return;
      into.append(chunk, 0, got);
    }
  }
};

// Lines the platform writes on the same stream: Wine's and GStreamer's diagnostics, ALSA's.
bool IsPlatformChatter(const std::string& line) {
  return line.empty() || line == "\r" || line.compare(0, 6, "(wine:") == 0 ||
         line.compare(0, 8, "ALSA lib") == 0 || line.find(":fixme:") != std::string::npos ||
         line.find(":err:") != std::string::npos;
}

std::string WithoutChatter(const std::string& errors) {
  std::istringstream lines(errors);
  std::string kept;
  std::string line;
  while (std::getline(lines, line)) {
    if (!IsPlatformChatter(line))
      kept += line + "\n";
  }
  return kept;
}

}  // namespace

std::string ProgramPath() {
  return BuiltProgramFolder() + "\\Pindarel.exe";
}

ProgramCopy::ProgramCopy(InPlace, const std::string& folder) : path_(folder) {
  copied_ = GetFileAttributesA((path_ + "\\Pindarel.exe").c_str()) != INVALID_FILE_ATTRIBUTES;
}

ProgramCopy::ProgramCopy(const char* name, const char* base)
    : folder_(new TestFolder(name, base)), path_(folder_->path) {
  copied_ = CopyFileA(ProgramPath().c_str(), folder_->PathOf("Pindarel.exe").c_str(), FALSE) != 0;
  // The program takes FFmpeg's DLLs from its own folder.
  const std::string programFolder = BuiltProgramFolder();
  WIN32_FIND_DATAA found = {};
  HANDLE search = FindFirstFileA((programFolder + "\\*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    copied_ = false;
    return;
  }
  do {
    copied_ = copied_ && CopyFileA((programFolder + "\\" + found.cFileName).c_str(),
                                   folder_->PathOf(found.cFileName).c_str(), FALSE) != 0;
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

ProgramCopy::~ProgramCopy() {
  if (process_.hProcess) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, kEndTimeoutMs);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
}

bool ProgramCopy::Start(const std::string& arguments) {
  std::string commandLine = "\"" + path_ + "\\Pindarel.exe\"";
  if (!arguments.empty())
    commandLine += " " + arguments;
  return StartWithCommandLine(commandLine);
}

bool ProgramCopy::StartWithCommandLine(std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  return Launch(commandLine, startup, FALSE);
}

bool ProgramCopy::Launch(std::string commandLine, STARTUPINFOA& startup, BOOL inheritHandles) {
  return CreateProcessA((path_ + "\\Pindarel.exe").c_str(), &commandLine[0], nullptr, nullptr,
                        inheritHandles, 0, nullptr, path_.c_str(), &startup, &process_) != 0;
}

ProgramResult ProgramCopy::Run(const std::string& arguments, DWORD timeoutMs) {
  ProgramResult result;
  Pipe output;
  Pipe errors;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output.write;
  startup.hStdError = errors.write;
  std::string commandLine = "\"" + path_ + "\\Pindarel.exe\"";
  if (!arguments.empty())
    commandLine += " " + arguments;
  if (!Launch(commandLine, startup, TRUE))
    return result;
  // Only the child holds the write ends now, so the pipes end when it does.
  output.CloseWrite();
  errors.CloseWrite();
  std::string rawErrors;
  for (DWORD waited = 0; waited < timeoutMs; waited += kPollMs) {
    output.Drain(result.output);
    errors.Drain(rawErrors);
    if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0)
      break;
  }
  output.Drain(result.output);
  errors.Drain(rawErrors);
  GetExitCodeProcess(process_.hProcess, &result.exitCode);
  result.errors = WithoutChatter(rawErrors);
  return result;
}

HWND ProgramCopy::WaitForMainDialog() const {
  WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
  for (DWORD waited = 0; waited < kStartTimeoutMs; waited += kPollMs) {
    WindowSearch search = {process_.dwProcessId, "#32770", "Pindarel", nullptr};
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      // The command line is applied after the dialog is shown; let the loop start.
      WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
      return search.found;
    }
    if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0)
      return nullptr;
  }
  return nullptr;
}

HWND ProgramCopy::WaitForTitle(const std::string& prefix, DWORD timeoutMs) const {
  for (DWORD waited = 0; waited < timeoutMs; waited += kPollMs) {
    WindowSearch search = {process_.dwProcessId, nullptr, prefix, nullptr};
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found)
      return search.found;
    if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0)
      return nullptr;
  }
  return nullptr;
}

HWND ProgramCopy::CreateAndWaitForFinish(HWND dialog,
                                         DWORD timeoutMs,
                                         void (*filling)(HWND preview)) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CREATE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_MAIN_CREATE)));
  if (filling) {
    HWND preview = WaitForTitle(kFillingTitlePrefix, timeoutMs);
    if (preview)
      filling(preview);
  }
  return WaitForTitle(kSavedTitlePrefix, timeoutMs);
}

std::string ProgramCopy::Settings() const {
  return ReadWholeFile(path_ + "\\Pindarel.ini", kMissingFile);
}

DWORD ProgramCopy::WaitForExit() const {
  WaitForSingleObject(process_.hProcess, kEndTimeoutMs);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}
