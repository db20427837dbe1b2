#include "app/Application.h"

#include <commctrl.h>

#include "base/TextBuffer.h"
#include "resources/resource.h"

namespace {
// Covers the up-down controls and the trackbar of the dialogs.
constexpr DWORD kCommonControlClasses = ICC_WIN95_CLASSES;
}  // namespace

Application::Application()
    : mainDialog(settings, run, notifier),
      previewWindow(settings),
      run(settings, mainDialog, previewWindow, sources, notifier) {}

bool Application::Initialize(const char* mutexName) {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = kCommonControlClasses;
  InitCommonControlsEx(&controls);

  if (!mutexName)
    return true;
  // The handle is kept for the life of the process on purpose: the mutex is the marker.
  SetLastError(0);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName);
  if (GetLastError() == ERROR_ALREADY_EXISTS)
    return false;
  return mutex != nullptr;
}

bool Application::Open(const char* arguments) {
  RegisterWindowClasses();
  if (!mainDialog.CreateModeless(IDD_MAIN, nullptr))
    return false;
  mainDialog.Initialize();
  if (arguments && arguments[0])
    mainDialog.SetInputPath(arguments);
  mainDialog.Show(SW_SHOWNORMAL);
  return true;
}

bool Application::Open(const CommandLineOptions& options) {
  if (!options.unattended)
    return Open(options.moviePath.Chars());
  notifier.UseStandardStreams();
  run.AnswerOverwriteWith(options.overwrite ? OverwriteAnswer::kYes : OverwriteAnswer::kNo);
  run.UseJobs(options.jobs);
  // A movie file opens while the windows are made (a folder's movies open one by one later).
  if (options.moviePath.Length() > 0) {
    TextBuffer path;
    path.Assign(options.moviePath.Chars());
    path.StripQuotes();
    const DWORD attributes = GetFileAttributesA(path.Chars());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      sources.OpenAhead(path.Chars());
  }
  RegisterWindowClasses();
  if (!mainDialog.CreateModeless(IDD_MAIN, nullptr))
    return false;
  mainDialog.Initialize();
  mainDialog.ApplyCommandLine(options);
  // Never shown: the preview is what an unattended run shows.
  // Posted: the run starts once the dialog is up and the message loop runs.
  mainDialog.Post(WM_COMMAND, IDC_MAIN_CREATE, 0);
  return true;
}

void Application::RegisterWindowClasses() {
  // Once, before any run can start; a second registration just fails.
  PreviewWindow::RegisterPreviewClass();
}

int Application::RunMessageLoop() {
  MSG message = {};
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // -1 (failure) ends the loop as WM_QUIT does; before any message the code is 0.
    if (got == 0 || got == -1)
      break;
    if (mainDialog.Hwnd() && IsDialogMessageA(mainDialog.Hwnd(), &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
