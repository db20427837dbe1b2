/*
 * Starts this same executable again with a filter for one test, gathers what the child prints
 * through a pipe, and looks for a pass in that text instead of reading the exit code. The parent
 * alternates between emptying the pipe and short waits on the process, so a talkative child does
 * not block on a full pipe and a hung one is ended at the limit. Fixture paths are derived from
 * the source path the compiler recorded.
 */
#include "StuckMovie.h"

#include <cstdio>

#include "gtest/gtest.h"

namespace {
const char kStuckMovie[] = "damaged-h264-10bit-hangs.mkv";
constexpr DWORD kReadSliceMs = 50;

// Appends what the pipe holds now, without waiting for more.
void DrainPipe(HANDLE pipe, std::string& output) {
  DWORD waiting = 0;
  // ReadFile on an empty pipe blocks while a write end is open, so bytes are read only once the
  // peek has seen some.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    char chunk[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, chunk, sizeof(chunk), &got, nullptr) || got == 0)
      return;
    output.append(chunk, got);
  }
}
}  // namespace

std::string FixturePath(const char* relative) {
  // The fixtures stay beside this file's source; Wine shows the root of the file system as Z:.
  std::string path = __FILE__;
  path = path.substr(0, path.find_last_of("/\\") + 1) + "fixtures/" + relative;
  return path[0] == '/' ? "Z:" + path : path;
}

std::string StuckMoviePath() {
  return FixturePath(kStuckMovie);
}

ChildRun RunTestInChild(const std::string& name, DWORD limitMs) {
  ChildRun run;
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof(program));
  std::string command = std::string("\"") + program + "\" --gtest_filter=" + name +
                        " --gtest_also_run_disabled_tests --gtest_color=no";
  SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
    return run;
  // Both ends were made inheritable; the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(program, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }
  const DWORD start = GetTickCount();
  for (;;) {
    DrainPipe(readEnd, run.output);
    if (WaitForSingleObject(process.hProcess, kReadSliceMs) == WAIT_OBJECT_0) {
      run.ended = true;
      break;
    }
    // Unsigned subtraction stays right when the tick count wraps to 0.
    if (GetTickCount() - start > limitMs) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
  }
  // What the child wrote after the last drain is still in the pipe.
  DrainPipe(readEnd, run.output);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return run;
}

void ExpectPassesInChild(const std::string& name, DWORD limitMs) {
  const ChildRun child = RunTestInChild(name, limitMs);
  EXPECT_TRUE(child.ended) << "still running after " << limitMs << " ms:\n" << child.output;
  // A filter that matches no test reports 0 tests and so fails here.
  EXPECT_NE(std::string::npos, child.output.find("[  PASSED  ] 1 test.")) << child.output;
  const size_t line = child.output.find("stuck movie:");
  if (line != std::string::npos)
    std::printf("%s\n", child.output.substr(line, child.output.find('\n', line) - line).c_str());
}
