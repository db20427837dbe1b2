#pragma once

#include <windows.h>

#include "base/Language.h"

// A dialog created modeless from its template in `language` with a procedure that does nothing,
// so the dialog manager alone builds it. Destroys the window when it goes.
class DialogWindow {
 public:
  DialogWindow(int templateId, Language language);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  void Destroy();

 private:
  HWND hwnd_ = nullptr;
};

// Registers the common control classes (trackbar, up-down) once per process.
void InitDialogControls();

// The rectangle (x, y, width, height in dialog units) in pixels, as the dialog manager converts
// the template of `dialog`.
RECT DialogUnitsToPixels(HWND dialog, short x, short y, short cx, short cy);

// The window rectangle of `control` in the client coordinates of its parent.
RECT RectInParent(HWND control);
