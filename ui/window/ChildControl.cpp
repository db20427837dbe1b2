#include "ui/window/ChildControl.h"

LRESULT ChildControl::Finish(int notHandled, LRESULT, UINT message, WPARAM wParam, LPARAM lParam) {
  if (prevWndProc) {
    if (notHandled) {
      return CallWindowProcA(prevWndProc, hwnd, message, wParam, lParam);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void ChildControl::AttachDlgItem(HWND parentDialog, int id) {
  hwnd = GetDlgItem(parentDialog, id);
}

int ChildControl::CreateChild(DWORD exStyle,
                              const char* className,
                              DWORD style,
                              const RECT& bounds,
                              HWND parent,
                              int id) {
  hwnd = CreateWindowExA(exStyle, className, "", style, bounds.left, bounds.top, bounds.right,
                         bounds.bottom, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
  return hwnd ? 1 : 0;
}
