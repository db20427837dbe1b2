#pragma once
#include <windows.h>
// HDROP
#include <shellapi.h>

// A top-level window of a class this program registers. The object is bound to its
// window while the window is created; from then on WindowProc hands every message to
// Dispatch, which splits the parameters and calls the handler for that message.
// Handlers return non-zero when they handled the message, 0 when not. Halves of packed
// parameters arrive as unsigned 16-bit values (0..65535); handlers that need signed
// coordinates sign-extend them themselves. `out` points to the value the message
// returns when handled; it is 0 on arrival.
// Destroying the object neither destroys nor unbinds its window.
class Window {
 public:
  Window() = default;
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handler table, in slot order.
  virtual LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam);
  virtual int OnInitDialog(LRESULT* out);
  virtual int OnNcCreate(CREATESTRUCTA* create);
  virtual int OnCreate(CREATESTRUCTA* create);
  virtual int OnClose();
  virtual int OnNcDestroy();
  virtual int OnDestroy();
  virtual int OnEndSession(WPARAM ending);
  virtual int OnInitMenu(HMENU menu);
  virtual int OnInitMenuPopup(HMENU menu, UINT position, UINT isSystemMenu);
  virtual int OnMenuSelect(UINT item, UINT flags, HMENU menu);
  virtual int OnContextMenu(HWND window, UINT x, UINT y);
  virtual int OnSysChar(WPARAM charCode, LPARAM keyData);
  virtual int OnSysKeyUp(WPARAM key, LPARAM keyData);
  virtual int OnSysKeyDown(WPARAM key, LPARAM keyData);
  virtual int OnSysCommand(WPARAM command, UINT x, UINT y);
  virtual int OnWindowPosChanging(WINDOWPOS* pos);
  virtual int OnWindowPosChanged(WINDOWPOS* pos);
  virtual int OnDropFiles(HDROP drop);
  virtual int OnTimer(WPARAM timerId);
  virtual int OnCommand(UINT id, UINT code, HWND control);
  virtual int OnNcActivate(WPARAM active);
  virtual int OnActivate(UINT state, HWND other, UINT minimized);
  virtual int OnActivateApp(WPARAM active, LPARAM threadId);
  virtual int OnChildActivate();
  virtual int OnEnable(WPARAM enabled);
  virtual int OnEnterIdle(WPARAM reason, LPARAM window);
  virtual int OnKillFocus(HWND gaining);
  virtual int OnSetFocus(HWND losing);
  virtual int OnShowWindow(WPARAM show, LPARAM status);
  virtual int OnMouseActivate(HWND topLevel, UINT hitTest, UINT mouseMessage, LRESULT* out);
  virtual int OnNcMouseMove(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcMButtonDblClk(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcMButtonUp(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcMButtonDown(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcLButtonDblClk(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcLButtonUp(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcLButtonDown(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcRButtonDblClk(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcRButtonUp(WPARAM hitTest, UINT x, UINT y);
  virtual int OnNcRButtonDown(WPARAM hitTest, UINT x, UINT y);
  virtual int OnMouseMove(WPARAM keys, UINT x, UINT y);
  virtual int OnMButtonDblClk(WPARAM keys, UINT x, UINT y);
  virtual int OnMButtonUp(WPARAM keys, UINT x, UINT y);
  virtual int OnMButtonDown(WPARAM keys, UINT x, UINT y);
  virtual int OnLButtonDblClk(WPARAM keys, UINT x, UINT y);
  virtual int OnLButtonUp(WPARAM keys, UINT x, UINT y);
  virtual int OnLButtonDown(WPARAM keys, UINT x, UINT y);
  virtual int OnRButtonDblClk(WPARAM keys, UINT x, UINT y);
  virtual int OnRButtonUp(WPARAM keys, UINT x, UINT y);
  virtual int OnRButtonDown(WPARAM keys, UINT x, UINT y);
  virtual int OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage);
  virtual int OnMouseWheel(UINT keys, UINT delta, UINT x, UINT y);
  virtual int OnCaptureChanged(HWND gaining);
  virtual int OnNcHitTest(UINT x, UINT y, LRESULT* out);
  virtual int OnKeyUp(WPARAM key, LPARAM keyData);
  virtual int OnKeyDown(WPARAM key, LPARAM keyData);
  virtual int OnChar(WPARAM charCode, LPARAM keyData);
  virtual int OnNcPaint();
  virtual int OnPaint();
  virtual int OnEraseBkgnd(HDC dc, LRESULT* out);
  virtual int OnDrawItem(DRAWITEMSTRUCT* item);
  virtual int OnVScroll(UINT code, UINT thumb, HWND source);
  virtual int OnHScroll(UINT code, UINT thumb, HWND source);
  virtual int OnSize(WPARAM kind, UINT width, UINT height);
  virtual int OnSizing(WPARAM edge, RECT* rect);
  virtual int OnMove(UINT x, UINT y);
  virtual int OnMoving(WPARAM edge, RECT* rect);
  virtual int OnNotify(WPARAM id, NMHDR* header, LRESULT* out);
  virtual int OnParentNotify(UINT event, UINT childId, LPARAM lParam);
  // Every message from WM_USER to 0x7FFF.
  virtual int OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Window procedure of every class registered with RegisterWindowClass.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // menuName may be a resource number (MAKEINTRESOURCEA). Returns the class atom, 0 on failure.
  static ATOM RegisterWindowClass(const char* className,
                                  HICON largeIcon,
                                  HICON smallIcon,
                                  HCURSOR cursor,
                                  HBRUSH background,
                                  const char* menuName,
                                  UINT classStyle);
  // 1 if the window was made (and bound to this object), else 0 with hwnd null.
  int Create(DWORD exStyle,
             const char* className,
             const char* title,
             DWORD style,
             int x,
             int y,
             int width,
             int height,
             HWND parent,
             HMENU menu);
  // hwnd keeps the old handle afterwards.
  int Destroy();

  // Operations on hwnd.
  int Invalidate(const RECT* rect, int erase);
  int InvalidateAll();
  int Show(int command);
  // kind is ICON_BIG or ICON_SMALL; returns the previous icon.
  HICON SetIcon(WPARAM kind, HICON icon);
  int SetText(const char* text);
  // Top-left of the restored (neither minimised nor maximised) rectangle as
  // GetWindowPlacement reports it. 1, or 0 with the point untouched.
  int GetNormalPosition(POINT& point) const;
  int WindowRect(RECT& rect) const;
  int ClientRect(RECT& rect) const;
  // Fill size (width, height) and return it.
  SIZE& WindowSize(SIZE& size) const;
  SIZE& ClientSize(SIZE& size) const;
  LONG_PTR SetLong(int index, LONG_PTR value);
  // Keeps size and z-order.
  int MoveTo(int x, int y);
  // Centres on the reference window, or on the desktop work area when it is null, then
  // keeps the window inside the work area.
  void Center(HWND reference);
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
  int Post(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SendItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam);

  // The bound window; null until creation binds it.
  HWND hwnd = nullptr;
};

// Where Center puts a window of the given outer size: centred on `reference` in each
// direction where it fits, then kept inside `workArea`.
POINT CenteredPosition(const RECT& workArea, SIZE size, const RECT& reference);
