#include "ui/window/Window.h"

namespace {

const UINT kLastUserMessage = 0x7FFF;

UINT Low(WPARAM value) {
  return LOWORD(value);
}
UINT High(WPARAM value) {
  return HIWORD(value);
}
UINT Low(LPARAM value) {
  return LOWORD(value);
}
UINT High(LPARAM value) {
  return HIWORD(value);
}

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
  int r = 0;
  switch (message) {
    case WM_INITDIALOG:
      r = OnInitDialog(&out);
      break;
    case WM_NCCREATE:
      r = OnNcCreate(As<CREATESTRUCTA*>(lParam));
      break;
    case WM_CREATE:
      r = OnCreate(As<CREATESTRUCTA*>(lParam));
      break;
    case WM_CLOSE:
      r = OnClose();
      break;
    case WM_NCDESTROY:
      r = OnNcDestroy();
      break;
    case WM_DESTROY:
      r = OnDestroy();
      break;
    case WM_ENDSESSION:
      r = OnEndSession(wParam);
      break;
    case WM_INITMENU:
      r = OnInitMenu(As<HMENU>(wParam));
      break;
    case WM_INITMENUPOPUP:
      r = OnInitMenuPopup(As<HMENU>(wParam), Low(lParam), High(lParam));
      break;
    case WM_MENUSELECT:
      r = OnMenuSelect(Low(wParam), High(wParam), As<HMENU>(lParam));
      break;
    case WM_CONTEXTMENU:
      r = OnContextMenu(As<HWND>(wParam), Low(lParam), High(lParam));
      break;
    case WM_SYSCHAR:
      r = OnSysChar(wParam, lParam);
      break;
    case WM_SYSKEYUP:
      r = OnSysKeyUp(wParam, lParam);
      break;
    case WM_SYSKEYDOWN:
      r = OnSysKeyDown(wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      r = OnSysCommand(wParam, Low(lParam), High(lParam));
      break;
    case WM_WINDOWPOSCHANGING:
      r = OnWindowPosChanging(As<WINDOWPOS*>(lParam));
      break;
    case WM_WINDOWPOSCHANGED:
      r = OnWindowPosChanged(As<WINDOWPOS*>(lParam));
      break;
    case WM_DROPFILES:
      r = OnDropFiles(As<HDROP>(wParam));
      break;
    case WM_TIMER:
      r = OnTimer(wParam);
      break;
    case WM_COMMAND:
      r = OnCommand(Low(wParam), High(wParam), As<HWND>(lParam));
      break;
    case WM_NCACTIVATE:
      r = OnNcActivate(wParam);
      break;
    case WM_ACTIVATE:
      r = OnActivate(Low(wParam), As<HWND>(lParam), High(wParam));
      break;
    case WM_ACTIVATEAPP:
      r = OnActivateApp(wParam, lParam);
      break;
    case WM_CHILDACTIVATE:
      r = OnChildActivate();
      break;
    case WM_ENABLE:
      r = OnEnable(wParam);
      break;
    case WM_ENTERIDLE:
      r = OnEnterIdle(wParam, lParam);
      break;
    case WM_KILLFOCUS:
      r = OnKillFocus(As<HWND>(wParam));
      break;
    case WM_SETFOCUS:
      r = OnSetFocus(As<HWND>(wParam));
      break;
    case WM_SHOWWINDOW:
      r = OnShowWindow(wParam, lParam);
      break;
    case WM_MOUSEACTIVATE:
      r = OnMouseActivate(As<HWND>(wParam), Low(lParam), High(lParam), &out);
      break;
    case WM_NCMOUSEMOVE:
      r = OnNcMouseMove(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCMBUTTONDBLCLK:
      r = OnNcMButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCMBUTTONUP:
      r = OnNcMButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCMBUTTONDOWN:
      r = OnNcMButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCLBUTTONDBLCLK:
      r = OnNcLButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCLBUTTONUP:
      r = OnNcLButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCLBUTTONDOWN:
      r = OnNcLButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCRBUTTONDBLCLK:
      r = OnNcRButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCRBUTTONUP:
      r = OnNcRButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_NCRBUTTONDOWN:
      r = OnNcRButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_MOUSEMOVE:
      r = OnMouseMove(wParam, Low(lParam), High(lParam));
      break;
    case WM_MBUTTONDBLCLK:
      r = OnMButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_MBUTTONUP:
      r = OnMButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_MBUTTONDOWN:
      r = OnMButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      r = OnLButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_LBUTTONUP:
      r = OnLButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_LBUTTONDOWN:
      r = OnLButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_RBUTTONDBLCLK:
      r = OnRButtonDblClk(wParam, Low(lParam), High(lParam));
      break;
    case WM_RBUTTONUP:
      r = OnRButtonUp(wParam, Low(lParam), High(lParam));
      break;
    case WM_RBUTTONDOWN:
      r = OnRButtonDown(wParam, Low(lParam), High(lParam));
      break;
    case WM_SETCURSOR:
      r = OnSetCursor(As<HWND>(wParam), Low(lParam), High(lParam));
      break;
    case WM_MOUSEWHEEL:
      r = OnMouseWheel(Low(wParam), High(wParam), Low(lParam), High(lParam));
      break;
    case WM_CAPTURECHANGED:
      r = OnCaptureChanged(As<HWND>(lParam));
      break;
    case WM_NCHITTEST:
      r = OnNcHitTest(Low(lParam), High(lParam), &out);
      break;
    case WM_KEYUP:
      r = OnKeyUp(wParam, lParam);
      break;
    case WM_KEYDOWN:
      r = OnKeyDown(wParam, lParam);
      break;
    case WM_CHAR:
      r = OnChar(wParam, lParam);
      break;
    case WM_NCPAINT:
      r = OnNcPaint();
      break;
    case WM_PAINT:
      r = OnPaint();
      break;
    case WM_ERASEBKGND:
      r = OnEraseBkgnd(As<HDC>(wParam), &out);
      break;
    case WM_DRAWITEM:
      r = OnDrawItem(As<DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_VSCROLL:
      r = OnVScroll(Low(wParam), High(wParam), As<HWND>(lParam));
      break;
    case WM_HSCROLL:
      r = OnHScroll(Low(wParam), High(wParam), As<HWND>(lParam));
      break;
    case WM_SIZE:
      r = OnSize(wParam, Low(lParam), High(lParam));
      break;
    case WM_SIZING:
      r = OnSizing(wParam, As<RECT*>(lParam));
      break;
    case WM_MOVE:
      r = OnMove(Low(lParam), High(lParam));
      break;
    case WM_MOVING:
      r = OnMoving(wParam, As<RECT*>(lParam));
      break;
    case WM_NOTIFY:
      r = OnNotify(wParam, As<NMHDR*>(lParam), &out);
      break;
    case WM_PARENTNOTIFY:
      r = OnParentNotify(Low(wParam), High(wParam), lParam);
      break;
    default:
      if (message >= WM_USER && message <= kLastUserMessage) {
        r = OnUserMessage(message, wParam, lParam);
      }
      break;
  }
  return Finish(r == 0 ? 1 : 0, out, message, wParam, lParam);
}

LRESULT Window::Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam) {
  if (notHandled) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return out;
}

// Default handlers: not handled, except WM_DESTROY, so that it never reaches
// the default window procedure.
int Window::OnInitDialog(LRESULT*) {
  return 0;
}
int Window::OnNcCreate(CREATESTRUCTA*) {
  return 0;
}
int Window::OnCreate(CREATESTRUCTA*) {
  return 0;
}
int Window::OnClose() {
  return 0;
}
int Window::OnNcDestroy() {
  return 0;
}
int Window::OnDestroy() {
  return 1;
}
int Window::OnEndSession(WPARAM) {
  return 0;
}
int Window::OnInitMenu(HMENU) {
  return 0;
}
int Window::OnInitMenuPopup(HMENU, UINT, UINT) {
  return 0;
}
int Window::OnMenuSelect(UINT, UINT, HMENU) {
  return 0;
}
int Window::OnContextMenu(HWND, UINT, UINT) {
  return 0;
}
int Window::OnSysChar(WPARAM, LPARAM) {
  return 0;
}
int Window::OnSysKeyUp(WPARAM, LPARAM) {
  return 0;
}
int Window::OnSysKeyDown(WPARAM, LPARAM) {
  return 0;
}
int Window::OnSysCommand(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnWindowPosChanging(WINDOWPOS*) {
  return 0;
}
int Window::OnWindowPosChanged(WINDOWPOS*) {
  return 0;
}
int Window::OnDropFiles(HDROP) {
  return 0;
}
int Window::OnTimer(WPARAM) {
  return 0;
}
int Window::OnCommand(UINT, UINT, HWND) {
  return 0;
}
int Window::OnNcActivate(WPARAM) {
  return 0;
}
int Window::OnActivate(UINT, HWND, UINT) {
  return 0;
}
int Window::OnActivateApp(WPARAM, LPARAM) {
  return 0;
}
int Window::OnChildActivate() {
  return 0;
}
int Window::OnEnable(WPARAM) {
  return 0;
}
int Window::OnEnterIdle(WPARAM, LPARAM) {
  return 0;
}
int Window::OnKillFocus(HWND) {
  return 0;
}
int Window::OnSetFocus(HWND) {
  return 0;
}
int Window::OnShowWindow(WPARAM, LPARAM) {
  return 0;
}
int Window::OnMouseActivate(HWND, UINT, UINT, LRESULT*) {
  return 0;
}
int Window::OnNcMouseMove(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcMButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcMButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcMButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcLButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcLButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcLButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcRButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcRButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnNcRButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnMouseMove(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnMButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnMButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnMButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnLButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnLButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnLButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnRButtonDblClk(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnRButtonUp(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnRButtonDown(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnSetCursor(HWND, UINT, UINT) {
  return 0;
}
int Window::OnMouseWheel(UINT, UINT, UINT, UINT) {
  return 0;
}
int Window::OnCaptureChanged(HWND) {
  return 0;
}
int Window::OnNcHitTest(UINT, UINT, LRESULT*) {
  return 0;
}
int Window::OnKeyUp(WPARAM, LPARAM) {
  return 0;
}
int Window::OnKeyDown(WPARAM, LPARAM) {
  return 0;
}
int Window::OnChar(WPARAM, LPARAM) {
  return 0;
}
int Window::OnNcPaint() {
  return 0;
}
int Window::OnPaint() {
  return 0;
}
int Window::OnEraseBkgnd(HDC, LRESULT*) {
  return 0;
}
int Window::OnDrawItem(DRAWITEMSTRUCT*) {
  return 0;
}
int Window::OnVScroll(UINT, UINT, HWND) {
  return 0;
}
int Window::OnHScroll(UINT, UINT, HWND) {
  return 0;
}
int Window::OnSize(WPARAM, UINT, UINT) {
  return 0;
}
int Window::OnSizing(WPARAM, RECT*) {
  return 0;
}
int Window::OnMove(UINT, UINT) {
  return 0;
}
int Window::OnMoving(WPARAM, RECT*) {
  return 0;
}
int Window::OnNotify(WPARAM, NMHDR*, LRESULT*) {
  return 0;
}
int Window::OnParentNotify(UINT, UINT, LPARAM) {
  return 0;
}
int Window::OnUserMessage(UINT, WPARAM, LPARAM) {
  return 0;
}

// The one place that binds an object to its window: the object arrives as the
// creation parameter and lives in the window's user data from then on.
LRESULT CALLBACK Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* object = nullptr;
  if (message == WM_NCCREATE || message == WM_CREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    object = static_cast<Window*>(create->lpCreateParams);
    if (object) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
      object->hwnd = window;
    }
  } else {
    object = reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  if (!object) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return object->Dispatch(message, wParam, lParam);
}

ATOM Window::RegisterWindowClass(const char* className,
                                 HICON largeIcon,
                                 HICON smallIcon,
                                 HCURSOR cursor,
                                 HBRUSH background,
                                 const char* menuName,
                                 UINT classStyle) {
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

int Window::Create(DWORD exStyle,
                   const char* className,
                   const char* title,
                   DWORD style,
                   int x,
                   int y,
                   int width,
                   int height,
                   HWND parent,
                   HMENU menu) {
  hwnd = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                         GetModuleHandleA(nullptr), this);
  return hwnd ? 1 : 0;
}

int Window::Destroy() {
  return DestroyWindow(hwnd);
}
