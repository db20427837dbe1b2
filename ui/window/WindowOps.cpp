#include "ui/window/Window.h"

#include "base/LanguageResource.h"

bool Window::Invalidate(const RECT* rect, int erase) {
  return InvalidateRect(Hwnd(), rect, erase);
}

bool Window::InvalidateAll() {
  return InvalidateRect(Hwnd(), nullptr, FALSE);
}

bool Window::Show(int command) {
  // Tells whether the window was visible before the call, not whether the call worked.
  return ShowWindow(Hwnd(), command);
}

HICON Window::SetIcon(WPARAM kind, HICON icon) {
  return reinterpret_cast<HICON>(
      SendMessageA(Hwnd(), WM_SETICON, kind, reinterpret_cast<LPARAM>(icon)));
}

bool Window::SetText(const char* text) {
  return SetWindowTextA(Hwnd(), text);
}

bool Window::UseMenu(int id) {
  HMENU menu = LanguageResource::LoadMenuOf(id);
  if (!menu)
    return false;
  HMENU previous = GetMenu(hwnd_);
  if (!SetMenu(hwnd_, menu)) {
    DestroyMenu(menu);
    return false;
  }
  if (previous)
    DestroyMenu(previous);
  return true;
}

bool Window::GetNormalPosition(POINT& point) const {
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement needs the length filled in beforehand.
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(Hwnd(), &placement)) {
    return false;
  }
  point.x = placement.rcNormalPosition.left;
  point.y = placement.rcNormalPosition.top;
  return true;
}

bool Window::WindowRect(RECT& rect) const {
  return GetWindowRect(Hwnd(), &rect);
}

bool Window::ClientRect(RECT& rect) const {
  return GetClientRect(Hwnd(), &rect);
}

SIZE& Window::WindowSize(SIZE& size) const {
  RECT rect = {};
  // If this fails the rectangle stays zeroed and the size comes out as 0 by 0.
  GetWindowRect(Hwnd(), &rect);
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return size;
}

SIZE& Window::ClientSize(SIZE& size) const {
  RECT rect = {};
  GetClientRect(Hwnd(), &rect);
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return size;
}

bool Window::MoveTo(int x, int y) {
  return SetWindowPos(Hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// On a work area from 0 to 1920, a window 400 wide over a reference from 100 to 900 gets x = 100 +
// (800 - 400) / 2 = 300. Over a reference from 1700 to 2000 it starts at 1700, would end at 2100,
// and is pulled back to 1520.
POINT CenteredPosition(const RECT& workArea, SIZE size, const RECT& reference) {
  const LONG referenceWidth = reference.right - reference.left;
  const LONG referenceHeight = reference.bottom - reference.top;
  POINT at = {reference.left, reference.top};
  // A window that does not fit starts at the reference's edge rather than before it.
  if (referenceWidth > size.cx) {
    at.x += (referenceWidth - size.cx) / 2;
  }
  if (referenceHeight > size.cy) {
    at.y += (referenceHeight - size.cy) / 2;
  }
  // Right and bottom first, so a window larger than the work area keeps its left and
  // top edges (title bar) in view.
  if (at.x + size.cx > workArea.right) {
    at.x = workArea.right - size.cx;
  }
  // A window 2000 wide on that work area was just moved to -80 and returns to 0 here.
  if (at.x < workArea.left) {
    at.x = workArea.left;
  }
  if (at.y + size.cy > workArea.bottom) {
    at.y = workArea.bottom - size.cy;
  }
  if (at.y < workArea.top) {
    at.y = workArea.top;
  }
  return at;
}

void Window::Center(HWND reference) {
  RECT workArea = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  SIZE size = {};
  WindowSize(size);
  // Without a reference, the work area itself is centred on.
  RECT around = workArea;
  if (reference) {
    GetWindowRect(reference, &around);
  }
  const POINT at = CenteredPosition(workArea, size, around);
  MoveTo(at.x, at.y);
}

LRESULT Window::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(Hwnd(), message, wParam, lParam);
}

bool Window::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  // Returns before the message is handled, so pointers passed along must stay valid until then;
  // Send waits for the answer.
  return PostMessageA(Hwnd(), message, wParam, lParam);
}

LRESULT Window::SendItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(Hwnd(), id, message, wParam, lParam);
}
