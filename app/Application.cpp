#include "app/Application.h"

#include <commctrl.h>

#include "app/text/TextBuffer.h"

namespace {
// Covers the up-down controls and the trackbar of the dialogs.
constexpr DWORD kCommonControlClasses = ICC_WIN95_CLASSES;
// Room asked for the executable's path; the buffer class makes it 511.
constexpr int kModulePathRoom = 500;
}  // namespace

Application TheApplication;

int Application::Initialize(const char* mutexName) {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = kCommonControlClasses;
  InitCommonControlsEx(&controls);

  if (!mutexName)
    return 1;
  // The handle is kept for the life of the process on purpose: the mutex is the marker.
  SetLastError(0);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName);
  if (GetLastError() == ERROR_ALREADY_EXISTS)
    return 0;
  return mutex ? 1 : 0;
}

int Application::RunMessageLoop(HWND mainDialog) {
  MSG message = {};
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // -1 (failure) ends the loop as WM_QUIT does; before any message the code is 0.
    if (got == 0 || got == -1)
      break;
    if (IsDialogMessageA(mainDialog, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

int Application::GetModuleFolder(TextBuffer& folder) const {
  folder.Reserve(kModulePathRoom);
  if (!folder.Chars())
    return 0;
  // Filled into a copy so that a failure leaves the caller's text as it was. The program has no
  // long-path manifest, so its path stays within MAX_PATH and always fits.
  TextBuffer path(folder.Capacity());
  if (!path.Chars())
    return 0;
  const DWORD length = GetModuleFileNameA(nullptr, path.Chars(), static_cast<DWORD>(path.Size()));
  if (length == 0)
    return 0;
  path.CutToFolder();
  folder.Assign(path.Chars());
  return 1;
}
