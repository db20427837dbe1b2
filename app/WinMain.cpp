#include <windows.h>

#include <cstdlib>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainDialog.h"
#include "resources/resource.h"
#include "sheet/RunState.h"

namespace {

// Without its main dialog the program could only sit in an invisible message loop.
constexpr int kNoMainDialogExitCode = 1;

void ReleaseSheetImage() {
  SheetImage.Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Registered once every static object exists, so it runs before their destructors.
  std::atexit(ReleaseSheetImage);

  // A second copy ends without a word.
  if (!TheApplication.Initialize(kSingleInstanceMutexName))
    return 0;
  if (!TheMainDialog.CreateModeless(IDD_MAIN, nullptr))
    return kNoMainDialogExitCode;
  TheMainDialog.Initialize();
  // One movie path, perhaps quoted: everything after the program's name.
  const char* commandLine = ArgumentsOf(GetCommandLineA());
  if (commandLine[0])
    TheMainDialog.SetInputPath(commandLine);
  return TheApplication.RunMessageLoop(TheMainDialog.hwnd);
}
