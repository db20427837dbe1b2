/*
 * Holds the handle of a control that a dialog or CreateWindowExA made, without binding the object
 * to it. A failed lookup or creation stores null, replacing the handle held before.
 */
#include "ui/window/ChildControl.h"

LRESULT ChildControl::Finish(int notHandled, LRESULT, UINT message, WPARAM wParam, LPARAM lParam) {
  if (prevWndProc) {
    if (notHandled) {
      return CallWindowProcA(prevWndProc, Hwnd(), message, wParam, lParam);
    }
    return 0;
  }
  // With no earlier procedure the message goes to the default one, even if a handler took it.
  return DefWindowProcA(Hwnd(), message, wParam, lParam);
}

void ChildControl::AttachDlgItem(HWND parentDialog, int id) {
  Hold(GetDlgItem(parentDialog, id));
}

bool ChildControl::CreateChild(DWORD exStyle,
                              const char* className,
                              DWORD style,
                              const RECT& bounds,
                              HWND parent,
                              int id) {
  Hold(CreateWindowExA(exStyle, className, "", style, bounds.left, bounds.top, bounds.right,
                       bounds.bottom, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                       GetModuleHandleA(nullptr), nullptr));
  return Hwnd() != nullptr;
}
