#pragma once
#include <windows.h>

#include "ui/window/Window.h"

// Holder of a control's handle. The control keeps its system class's window
// procedure; nothing binds it to the object, so the handle stays set when the control is
// destroyed other than through Destroy (with its parent, say).
class ChildControl : public Window {
 public:
  ChildControl() = default;

  LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Holds the dialog's control `id`, null if there is none.
  void AttachDlgItem(HWND parentDialog, int id);
  // bounds holds x, y, width, height (in left, top, right, bottom). True if made.
  bool CreateChild(DWORD exStyle,
                   const char* className,
                   DWORD style,
                   const RECT& bounds,
                   HWND parent,
                   int id);

  // The procedure the control had before subclassing; this program never subclasses.
  WNDPROC prevWndProc = nullptr;
};
