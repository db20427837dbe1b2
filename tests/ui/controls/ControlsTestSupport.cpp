/*
 * Gives the control tests a real window that routes scroll messages to attached wrappers, and a
 * small popup menu. Both scroll handlers end in Forward, which picks the wrapper, lets it handle
 * the message and appends the outcome to `scrolls` in order of arrival. The wrapper pointers start
 * null, so a test sets them before it expects an entry.
 */
#include "tests/ui/controls/ControlsTestSupport.h"

#include "ui/controls/ScrollBarCtl.h"
#include "ui/controls/TrackBarCtl.h"

namespace {
const char kHostClass[] = "PindarelControlsHost";
const int kHostWidth = 400;
const int kHostHeight = 300;

int TrackPosOf(HWND window, int barKind) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(window, barKind, &info);
  return info.nTrackPos;
}

int Forward(HostWindow& host, UINT message, ScrollBarCtl* bar, UINT code, UINT thumb, HWND source) {
  int result;
  int trackPos = 0;
  // The track bar is tried first: it sends the same messages as a scroll bar and is told apart by
  // its window handle.
  if (host.trackBar && source == host.trackBar->Hwnd()) {
    result = host.trackBar->HandleScroll(code, thumb, source);
  } else if (bar) {
    // Read before the wrapper acts, so the log keeps the position the bar had on arrival.
    trackPos = TrackPosOf(bar->Hwnd(), bar->barKind);
    result = bar->HandleScroll(code, thumb, source);
  } else {
    return 0;
  }
  host.scrolls.push_back({message, code, result, thumb, trackPos});
  return 1;
}
}  // namespace

int HostWindow::Open() {
  // Registered once per process, since a second registration of the same class name would fail.
  static ATOM atom =
      RegisterWindowClass(kHostClass, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0);
  if (!atom)
    return 0;
  return Create(0, kHostClass, "host", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 0, 0,
                kHostWidth, kHostHeight, nullptr, nullptr);
}

bool HostWindow::OnHScroll(UINT code, UINT thumb, HWND source) {
  return Forward(*this, WM_HSCROLL, horizontalBar, code, thumb, source);
}

bool HostWindow::OnVScroll(UINT code, UINT thumb, HWND source) {
  return Forward(*this, WM_VSCROLL, verticalBar, code, thumb, source);
}

HMENU MakeMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kFirstCommand, "first");
  AppendMenuA(menu, MF_STRING, kSecondCommand, "second");
  return menu;
}

bool Checked(HMENU menu, UINT command) {
  return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
