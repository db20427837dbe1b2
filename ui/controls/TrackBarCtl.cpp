/*
 * Drives a trackbar by messages to the held control. HandleScroll settles on one position for a
 * scroll request, writes it back and returns it.
 */
#include "ui/controls/TrackBarCtl.h"

#include <commctrl.h>

LRESULT TrackBarCtl::SetRange(int minimum, int maximum, int redraw) {
  Send(TBM_SETRANGEMIN, redraw, minimum);
  return Send(TBM_SETRANGEMAX, redraw, maximum);
}

LRESULT TrackBarCtl::SetPos(int position, int redraw) {
  return Send(TBM_SETPOS, redraw, position);
}

LRESULT TrackBarCtl::SetTic(int position) {
  return Send(TBM_SETTIC, 0, position);
}

int TrackBarCtl::HandleScroll(UINT code, UINT thumb, HWND source) {
  if (source != Hwnd())
    return -1;
  // Read after the trackbar has acted: if a line move took it from 5 to 6, this is already 6 and
  // the default case returns 6.
  const int position = static_cast<int>(Send(TBM_GETPOS, 0, 0));
  const int minimum = static_cast<int>(Send(TBM_GETRANGEMIN, 0, 0));
  const int maximum = static_cast<int>(Send(TBM_GETRANGEMAX, 0, 0));

  int p;
  switch (code) {
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
      p = static_cast<int>(thumb);
      break;
    case TB_TOP:
      p = minimum;
      break;
    case TB_BOTTOM:
      p = maximum;
      break;
    default:
      // Line and page moves: the trackbar has already moved itself.
      p = position;
      break;
  }
  SetPos(p, 0);
  return p;
}
