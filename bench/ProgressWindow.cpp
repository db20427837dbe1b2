/*
 * Turns the worker's messages into state on the thread that waits for the job. Create comes first
 * and ties the window to its object; WaitForJob then pumps messages, which Procedure hands to
 * OnWorkerMessage, and that sets the flag that ends the loop.
 */
#include "bench/ProgressWindow.h"

#include "capture/WorkerMessages.h"

namespace {
const char kClassName[] = "PindarelBenchProgress";
}  // namespace

ProgressWindow::~ProgressWindow() {
  if (hwnd_)
    DestroyWindow(hwnd_);
}

int ProgressWindow::Create() {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  // The class stays registered after a window is destroyed, so a later object finds it there and
  // can use it.
  if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return 0;
  hwnd_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          windowClass.hInstance, nullptr);
  if (!hwnd_)
    return 0;
  // Messages sent during CreateWindowExA come before this pointer is set; Procedure leaves those
  // to DefWindowProcA.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return 1;
}

int ProgressWindow::WaitForJob(const std::function<void()>& onSheetReady) {
  onSheetReady_ = &onSheetReady;
  MSG message;
  // GetMessageA gives 0 on WM_QUIT and -1 on an error; either ends the wait unfinished.
  while (!finished_ && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  onSheetReady_ = nullptr;
  return finished_ ? 1 : 0;
}

LRESULT CALLBACK ProgressWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // The range test needs WM_JOB_FINISHED to stay the lowest of the worker's message numbers and
  // WM_SHEET_CELL the highest.
  if (window && message >= WM_JOB_FINISHED && message <= WM_SHEET_CELL) {
    window->OnWorkerMessage(message, wParam);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void ProgressWindow::OnWorkerMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SHEET_READY:
      if (onSheetReady_ && *onSheetReady_)
        (*onSheetReady_)();
      break;
    case WM_SHEET_CELL:
      ++cellsPosted_;
      SetEvent(cellPainted_.Handle());
      break;
    case WM_JOB_FINISHED:
      finished_ = true;
      saved_ = wParam == 1;
      break;
    default:
      break;
  }
}
