#include <windows.h>

#include "app/Application.h"
#include "app/CommandLine.h"

namespace {
// Without its main dialog the program could only sit in an invisible message loop.
constexpr int kNoMainDialogExitCode = 1;
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A second copy ends without a word.
  if (!Application::Initialize(kSingleInstanceMutexName))
    return 0;
  Application application;
  // One movie path, perhaps quoted: everything after the program's name.
  if (!application.Open(ArgumentsOf(GetCommandLineA())))
    return kNoMainDialogExitCode;
  return application.RunMessageLoop();
}
