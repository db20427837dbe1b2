#pragma once
#include <windows.h>

#include "ui/window/ChildControl.h"

// A trackbar control of a dialog, bound with AttachDlgItem.
class TrackBarCtl : public ChildControl {
 public:
  TrackBarCtl() = default;

  // Result of the second message (TBM_SETRANGEMAX).
  LRESULT SetRange(int minimum, int maximum, int redraw);
  LRESULT SetPos(int position, int redraw);
  LRESULT SetTic(int position);
  // The position the trackbar shows after a WM_HSCROLL/WM_VSCROLL request, or -1 when
  // the message came from another control. The trackbar keeps itself in range.
  int HandleScroll(UINT code, UINT thumb, HWND source);
};
