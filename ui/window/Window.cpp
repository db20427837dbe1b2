/*
 * Turns window messages into calls on the object bound to the window. WindowProc finds the object
 * in the window's user data, DispatchBound gives it the message, Dispatch has Handle pick a
 * handler, and Finish supplies the answer. Create passes the object as creation parameter, so it
 * is bound while CreateWindowExA is still running. Bind sets hwnd_ and bound_, and DispatchBound
 * clears them after WM_NCDESTROY; holders of controls set hwnd_ alone, which makes the destructor
 * leave their windows as they are.
 */
#include "ui/window/Window.h"

namespace {

const UINT kLastUserMessage = 0x7FFF;

// Overloaded because handles and pointers arrive in either parameter, and the two differ in
// signedness.
template <typename T>
T As(WPARAM value) {
  return reinterpret_cast<T>(value);
}
template <typename T>
T As(LPARAM value) {
  return reinterpret_cast<T>(value);
}

}  // namespace

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT out = 0;
  const int handled = Handle(message, wParam, lParam, &out);
  return Finish(handled ? 0 : 1, out, message, wParam, lParam);
}

// Only the WM_INITDIALOG handler receives out; the other handled messages leave it at the 0 set in
// Dispatch. False sends the message on to Finish as not handled.
bool Window::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* out) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(out);
    case WM_CREATE:
      return OnCreate(As<CREATESTRUCTA*>(lParam));
    case WM_CLOSE:
      return OnClose();
    case WM_DESTROY:
      return OnDestroy();
    case WM_COMMAND:
      // From a menu the control is null and the code is 0.
      return OnCommand(LOWORD(wParam), HIWORD(wParam), As<HWND>(lParam));
    case WM_PAINT:
      return OnPaint();
    case WM_VSCROLL:
      return OnVScroll(LOWORD(wParam), HIWORD(wParam), As<HWND>(lParam));
    case WM_HSCROLL:
      return OnHScroll(LOWORD(wParam), HIWORD(wParam), As<HWND>(lParam));
    case WM_SIZE:
      return OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_SIZING:
      return OnSizing(wParam, As<RECT*>(lParam));
    case WM_INITMENUPOPUP:
      return OnInitMenuPopup(As<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_DROPFILES:
      return OnDropFiles(As<HDROP>(wParam));
    default:
      // WM_USER is 0x0400, so WM_USER + 1 goes to OnUserMessage, while 0x8000 (WM_APP) is past the
      // end and counts as not handled.
      if (message >= WM_USER && message <= kLastUserMessage) {
        return OnUserMessage(message, wParam, lParam);
      }
      return false;
  }
}

LRESULT Window::Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam) {
  if (notHandled) {
    return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
  return out;
}

bool Window::OnInitDialog(LRESULT*) {
  return false;
}
bool Window::OnCreate(CREATESTRUCTA*) {
  return false;
}
bool Window::OnClose() {
  return false;
}
bool Window::OnDestroy() {
  return true;
}
bool Window::OnCommand(UINT, UINT, HWND) {
  return false;
}
bool Window::OnPaint() {
  return false;
}
bool Window::OnVScroll(UINT, UINT, HWND) {
  return false;
}
bool Window::OnHScroll(UINT, UINT, HWND) {
  return false;
}
bool Window::OnSize(UINT, int, int) {
  return false;
}
bool Window::OnSizing(WPARAM, RECT*) {
  return false;
}
bool Window::OnInitMenuPopup(HMENU, UINT, UINT) {
  return false;
}
bool Window::OnDropFiles(HDROP) {
  return false;
}
bool Window::OnUserMessage(UINT, WPARAM, LPARAM) {
  return false;
}

Window::~Window() {
  // Forget clears hwnd_ but not bound_, so both are checked. The slot is compared as well, since
  // the handle may by now belong to a window that is not bound to this object.
  if (!hwnd_ || !bound_ || !IsWindow(hwnd_))
    return;
  // Unbound first: the window's last messages must not reach handlers of a half-gone object.
  if (GetWindowLongPtrA(hwnd_, bindingSlot_) != reinterpret_cast<LONG_PTR>(this))
    return;
  SetWindowLongPtrA(hwnd_, bindingSlot_, 0);
  DestroyWindow(hwnd_);
}

void Window::Bind(HWND window, int bindingSlot) {
  const LONG_PTR self = reinterpret_cast<LONG_PTR>(this);
  // Left bound, the older window's last messages would reach handlers that act on the new one.
  if (hwnd_ && hwnd_ != window && bound_ && GetWindowLongPtrA(hwnd_, bindingSlot_) == self) {
    // Needs the old hwnd_ and bindingSlot_, so it must run before they are overwritten below. The
    // older window is unbound, not destroyed.
    SetWindowLongPtrA(hwnd_, bindingSlot_, 0);
  }
  SetWindowLongPtrA(window, bindingSlot, self);
  hwnd_ = window;
  bound_ = true;
  bindingSlot_ = bindingSlot;
}

LRESULT Window::DispatchBound(HWND window,
                              int bindingSlot,
                              UINT message,
                              WPARAM wParam,
                              LPARAM lParam) {
  // Dispatch comes first because Finish passes hwnd_ to the default procedure; if it were cleared
  // earlier, WM_NCDESTROY would go there with a null handle.
  const LRESULT result = Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, bindingSlot, 0);
    // Unless hwnd_ has moved on to another window meanwhile.
    if (hwnd_ == window) {
      hwnd_ = nullptr;
      bound_ = false;
    }
  }
  return result;
}

// The one place that binds an object to its window: the object arrives as the
// creation parameter and lives in the window's user data until WM_NCDESTROY.
LRESULT CALLBACK Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* object = nullptr;
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // Create passes this as a Window*, the same type the untyped pointer is turned back into here.
    object = static_cast<Window*>(create->lpCreateParams);
    if (object) {
      object->Bind(window, GWLP_USERDATA);
    }
  } else {
    object = reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  // Messages sent ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, and those after unbinding find
  // no object.
  if (!object) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return object->DispatchBound(window, GWLP_USERDATA, message, wParam, lParam);
}

ATOM Window::RegisterWindowClass(const char* className,
                                 HICON largeIcon,
                                 HICON smallIcon,
                                 HCURSOR cursor,
                                 HBRUSH background,
                                 const char* menuName,
                                 UINT classStyle) {
  // Zeroed, so no extra window bytes are reserved; the binding needs none, as it uses
  // GWLP_USERDATA.
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = largeIcon;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = background;
  windowClass.lpszMenuName = menuName;
  windowClass.lpszClassName = className;
  windowClass.hIconSm = smallIcon;
  return RegisterClassExA(&windowClass);
}

bool Window::Create(DWORD exStyle,
                   const char* className,
                   const char* title,
                   DWORD style,
                   int x,
                   int y,
                   int width,
                   int height,
                   HWND parent,
                   HMENU menu) {
  // For a class that uses WindowProc, Bind has already set hwnd_ by the time this returns; the
  // assignment matters when creation fails and stores null.
  hwnd_ = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                         GetModuleHandleA(nullptr), this);
  return hwnd_ != nullptr;
}

bool Window::Destroy() {
  if (!hwnd_) {
    return false;
  }
  // A bound window lets go at WM_NCDESTROY; an unbound holder (a control) is let go here.
  const HWND window = hwnd_;
  const int destroyed = DestroyWindow(window);
  // DispatchBound has already cleared hwnd_ for a bound window. If a handler bound another window
  // meanwhile, that one differs from the copy and stays held.
  if (destroyed && hwnd_ == window) {
    hwnd_ = nullptr;
  }
  return destroyed;
}
