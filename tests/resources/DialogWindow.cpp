#include "DialogWindow.h"

#include <commctrl.h>

#include "DialogTemplate.h"

namespace {

INT_PTR CALLBACK PassiveDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  // Let the dialog manager put the focus on the first tab stop.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

DialogWindow::DialogWindow(int templateId, Language language) {
  InitDialogControls();
  HMODULE module = GetModuleHandleA(nullptr);
  const DLGTEMPLATE* found = FindDialogTemplate(module, templateId, language);
  if (found)
    hwnd_ = CreateDialogIndirectParamA(module, found, nullptr, PassiveDialogProc, 0);
}

DialogWindow::~DialogWindow() {
  Destroy();
}

void DialogWindow::Destroy() {
  if (hwnd_)
    DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void InitDialogControls() {
  static bool done = false;
  if (done)
    return;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  done = true;
}

RECT DialogUnitsToPixels(HWND dialog, short x, short y, short cx, short cy) {
  // Mapped one by one, as the dialog manager maps a control's origin and size.
  RECT rect = {x, y, cx, cy};
  MapDialogRect(dialog, &rect);
  return {rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom};
}

RECT RectInParent(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}
