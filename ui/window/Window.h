#pragma once
#include <windows.h>
// HDROP
#include <shellapi.h>

// A top-level window of a class this program registers. The object is bound to its
// window at WM_NCCREATE and unbound after WM_NCDESTROY, the window's last message; while
// bound, WindowProc hands every message to Dispatch, which splits the parameters of the
// messages this program handles and calls their handler. Handlers return true when
// they handled the message, false when not; what is not handled goes to DefWindowProcA.
// `out` points to the value the message returns when handled; it is 0 on arrival.
// Destroying the object first unbinds the window bound to it and then destroys that window,
// whose last messages go to the default procedure: no message reaches a dying object.
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every message of the bound window comes here.
  virtual LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // The message's answer once the handler has run (or none was called).
  virtual LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam);

  // Handlers. All answer false by default except OnDestroy, so that WM_DESTROY never reaches
  // the default procedure.
  virtual bool OnInitDialog(LRESULT* out);
  virtual bool OnCreate(CREATESTRUCTA* create);
  virtual bool OnClose();
  virtual bool OnDestroy();
  virtual bool OnCommand(UINT id, UINT code, HWND control);
  virtual bool OnPaint();
  virtual bool OnVScroll(UINT code, UINT thumb, HWND source);
  virtual bool OnHScroll(UINT code, UINT thumb, HWND source);
  // width and height are the new client size.
  virtual bool OnSize(UINT kind, int width, int height);
  virtual bool OnSizing(WPARAM edge, RECT* rect);
  virtual bool OnInitMenuPopup(HMENU menu, UINT position, UINT isSystemMenu);
  virtual bool OnDropFiles(HDROP drop);
  // Every message from WM_USER to 0x7FFF.
  virtual bool OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam);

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
  // True if the window was made (and bound to this object); false with no window held.
  bool Create(DWORD exStyle,
              const char* className,
              const char* title,
              DWORD style,
              int x,
              int y,
              int width,
              int height,
              HWND parent,
              HMENU menu);
  // Hwnd() is null once the window is gone. False when there is no window or it could not
  // be destroyed.
  bool Destroy();

  // Operations on the window.
  bool Invalidate(const RECT* rect, int erase);
  bool InvalidateAll();
  bool Show(int command);
  // kind is ICON_BIG or ICON_SMALL; returns the previous icon.
  HICON SetIcon(WPARAM kind, HICON icon);
  bool SetText(const char* text);
  // Puts the menu resource `id`, in the program's language, on the window's bar in place of the
  // one its class or template brought (the loader picks that by Windows' display language).
  bool UseMenu(int id);
  // Top-left of the restored (neither minimised nor maximised) rectangle as
  // GetWindowPlacement reports it. False with the point untouched when it cannot be read.
  bool GetNormalPosition(POINT& point) const;
  bool WindowRect(RECT& rect) const;
  bool ClientRect(RECT& rect) const;
  // Fill size (width, height) and return it.
  SIZE& WindowSize(SIZE& size) const;
  SIZE& ClientSize(SIZE& size) const;
  // Keeps size and z-order.
  bool MoveTo(int x, int y);
  // Centres on the reference window, or on the desktop work area when it is null, then
  // keeps the window inside the work area.
  void Center(HWND reference);
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
  bool Post(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SendItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam);

  // The window; null until creation binds it and again once it is destroyed.
  HWND Hwnd() const { return hwnd_; }
  // Lets go of a window that went without this object hearing of it (a control destroyed with
  // its parent), without touching it.
  void Forget() { hwnd_ = nullptr; }

 protected:
  // For holders of windows they do not bind (controls): the window they hold from now on.
  void Hold(HWND window) { hwnd_ = window; }

  // Binds `window` to this object through the window's long value at `bindingSlot`. An
  // older window of the object that is still alive is unbound: one object, one window.
  void Bind(HWND window, int bindingSlot);
  // Dispatches a message of a bound window; after WM_NCDESTROY, its last, the binding
  // ends and the object lets go of the handle, which the system may give to another window.
  LRESULT DispatchBound(HWND window, int bindingSlot, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Calls the handler of a message this program handles, with its parameters split.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* out);

  HWND hwnd_ = nullptr;
  // Whether a window is bound, and through which of its long values (GWLP_USERDATA is negative).
  bool bound_ = false;
  int bindingSlot_ = 0;
};

// Where Center puts a window of the given outer size: centred on `reference` in each
// direction where it fits, then kept inside `workArea`.
POINT CenteredPosition(const RECT& workArea, SIZE size, const RECT& reference);
