// Pictures of the real program for people to look at, taken from outside as a user sees it:
//   screenshots.exe tour|run|all PROGRAM MOVIE PICTURES [OUTPUT]
// starts PROGRAM (a copy of Pindarel.exe in a folder of its own, where its settings file goes) with
// MOVIE on its command line and writes PNG files to the folder PICTURES:
//   tour  every dialog and menu (DialogTour);
//   run   a run into the folder OUTPUT: the preview while it fills and once the sheet is saved,
//         whose path it prints as "sheet: ..." (DemoRun);
//   all   both, in one start of the program.
// It closes the program as a user does, and fails when the program does not end cleanly.
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/DemoRun.h"
#include "tools/DialogTour.h"
#include "tools/PictureFolder.h"
#include "tools/ProgramProcess.h"

namespace {

constexpr DWORD kExitTimeoutMs = 15000;

int Usage() {
  std::fprintf(stderr,
               "usage: screenshots.exe tour|run|all PROGRAM MOVIE PICTURES [OUTPUT]\n"
               "       (run and all need OUTPUT, the folder the sheet goes to)\n");
  return 2;
}

// Closes the preview, if one is open, and the main dialog; true when the program then ends
// with 0.
bool CloseProgram(const ProgramProcess& program, HWND mainDialog, HWND preview) {
  if (preview)
    PostMessageA(preview, WM_CLOSE, 0, 0);
  PostMessageA(mainDialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  DWORD exitCode = STILL_ACTIVE;
  if (!program.WaitForExit(kExitTimeoutMs, &exitCode) || exitCode != 0) {
    std::fprintf(stderr, "screenshots: the program did not end with 0 (%lu)\n", exitCode);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5)
    return Usage();
  const std::string what = argv[1];
  const bool tour = what == "tour" || what == "all";
  const bool run = what == "run" || what == "all";
  if ((!tour && !run) || (run && argc < 6))
    return Usage();
  const std::string programPath = argv[2];
  const std::string movie = argv[3];
  PictureFolder pictures(argv[4]);

  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 1;
  bool done = false;
  {
    ProgramProcess program;
    HWND mainDialog = nullptr;
    if (!program.Start(programPath, "\"" + movie + "\"")) {
      std::fprintf(stderr, "screenshots: could not start %s\n", programPath.c_str());
    } else if (!(mainDialog = program.WaitForMainDialog())) {
      std::fprintf(stderr, "screenshots: the main dialog did not come up\n");
    } else {
      DemoRun demo(program, mainDialog, pictures);
      done = (!tour || DialogTour(program, mainDialog, pictures).Run(programPath)) &&
             (!run || demo.Run(argv[5]));
      if (done && run)
        std::printf("sheet: %s\n", demo.sheet().c_str());
      done = CloseProgram(program, mainDialog, demo.preview()) && done;
    }
  }
  CoUninitialize();
  return done ? 0 : 1;
}
