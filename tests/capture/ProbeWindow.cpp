/*
 * Registers one window class on first use and gives each object a visible popup of that class for
 * as long as the object lives; destroy it on the thread that made it, because DestroyWindow fails
 * from any other.
 */
#include "ProbeWindow.h"

namespace {

const char kClassName[] = "CaptureTestProbe";
// Smaller than most sheets, as the real preview window often is.
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

ATOM RegisterOnce() {
  // The static initializer runs once, so later probes reuse the atom; registering the same name
  // again would fail and return zero.
  static const ATOM atom = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass);
  }();
  return atom;
}

}  // namespace

ProbeWindow::ProbeWindow() {
  if (!RegisterOnce())
    return;
  hwnd = CreateWindowExA(0, kClassName, "preview", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                         kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

ProbeWindow::~ProbeWindow() {
  if (hwnd)
    DestroyWindow(hwnd);
}
