#include "TestPreviewWindow.h"

#include <ostream>

#include "capture/WorkerMessages.h"

namespace {

const char kClassName[] = "CaptureTestPreview";
// Smaller than most sheets, as the real preview window often is.
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

bool IsWorkerMessage(UINT message) {
  return message == WM_SHEET_READY || message == WM_SHEET_ROW || message == WM_SHEET_CELL ||
         message == WM_JOB_FINISHED;
}

const char* NameOf(UINT message) {
  switch (message) {
    case WM_SHEET_READY:
      return "WM_SHEET_READY";
    case WM_SHEET_ROW:
      return "WM_SHEET_ROW";
    case WM_SHEET_CELL:
      return "WM_SHEET_CELL";
    case WM_JOB_FINISHED:
      return "WM_JOB_FINISHED";
    default:
      return "other";
  }
}

ATOM RegisterOnce(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass);
  }();
  return atom;
}

}  // namespace

bool operator==(const PostedMessage& a, const PostedMessage& b) {
  return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

void PrintTo(const PostedMessage& posted, std::ostream* out) {
  *out << NameOf(posted.message) << "(" << posted.wParam << ", " << posted.lParam << ")";
}

TestPreviewWindow::TestPreviewWindow() {
  if (!RegisterOnce(WindowProc))
    return;
  hwnd = CreateWindowExA(0, kClassName, "preview", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                         kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), this);
}

TestPreviewWindow::~TestPreviewWindow() {
  if (hwnd)
    DestroyWindow(hwnd);
}

LRESULT CALLBACK TestPreviewWindow::WindowProc(HWND window,
                                               UINT message,
                                               WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TestPreviewWindow* self =
      reinterpret_cast<TestPreviewWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && IsWorkerMessage(message)) {
    const PostedMessage posted = {message, wParam, lParam};
    self->posted.push_back(posted);
    if (self->onPosted)
      self->onPosted(posted);
    return 0;
  }
  if (self && message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->hwnd = nullptr;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
