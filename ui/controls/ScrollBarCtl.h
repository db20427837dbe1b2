#pragma once
#include <windows.h>

#include "ui/window/ChildControl.h"

// A scroll bar: a window's own bar (SB_HORZ, SB_VERT; Hwnd() is that window) or a
// scroll bar control (SB_CTL; Hwnd() is the control).
class ScrollBarCtl : public ChildControl {
 public:
  ScrollBarCtl() = default;

  void Init(HWND window, WORD kind);
  // The position SetScrollInfo returns.
  int SetRange(int minimum, int maximum, UINT page, int disableNoScroll, int redraw);
  int SetPos(int position, int redraw);
  int GetPos() const;
  // Turns a WM_HSCROLL/WM_VSCROLL request into a new, clamped position and sets it.
  // -1 when the message came from another scroll bar; nothing changes then.
  int HandleScroll(UINT code, UINT thumb, HWND source);

  WORD barKind = SB_HORZ;
};
