#include "ui/controls/ScrollBarCtl.h"

namespace {
// The thumb value of WM_HSCROLL/WM_VSCROLL is a 16-bit word.
const int kLargestMessagePosition = 0xFFFF;
}  // namespace

void ScrollBarCtl::Init(HWND window, WORD kind) {
  hwnd = window;
  barKind = kind;
}

int ScrollBarCtl::SetRange(int minimum, int maximum, UINT page, int disableNoScroll, int redraw) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (disableNoScroll)
    info.fMask |= SIF_DISABLENOSCROLL;
  info.nMin = minimum;
  info.nMax = maximum;
  info.nPage = page;
  return SetScrollInfo(hwnd, barKind, &info, redraw);
}

int ScrollBarCtl::SetPos(int position, int redraw) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = position;
  return SetScrollInfo(hwnd, barKind, &info, redraw);
}

int ScrollBarCtl::GetPos() const {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  GetScrollInfo(hwnd, barKind, &info);
  return info.nPos;
}

int ScrollBarCtl::HandleScroll(UINT code, UINT thumb, HWND source) {
  // A control bar answers only its own messages; a window's own bar sends a null source.
  HWND expectedSource = barKind == SB_CTL ? hwnd : nullptr;
  if (source != expectedSource)
    return -1;

  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd, barKind, &info);
  const int page = static_cast<int>(info.nPage);

  int p;
  switch (code) {
    case SB_LINEUP:
      p = info.nPos - 1;
      break;
    case SB_LINEDOWN:
      p = info.nPos + 1;
      break;
    case SB_PAGEUP:
      p = info.nPos - page;
      break;
    case SB_PAGEDOWN:
      p = info.nPos + page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // A range past 16 bits (a tall or wide sheet) gets the whole drag position from the bar.
      p = info.nMax > kLargestMessagePosition ? info.nTrackPos : static_cast<int>(thumb);
      break;
    case SB_TOP:
      p = info.nMin;
      break;
    case SB_BOTTOM:
      p = info.nMax;
      break;
    default:
      p = info.nPos;
      break;
  }

  if (code == SB_TOP) {
    if (p > info.nMax)
      p = info.nMax;
  } else if (p < info.nMin) {
    p = info.nMin;
  } else if (p > info.nMax) {
    p = info.nMax;
  }

  // The highest position shows the last page in full. The system keeps the page within
  // the range, so this never goes below the minimum.
  if (p + page > info.nMax + 1)
    p = info.nMax - page + 1;

  SCROLLINFO update = {};
  update.cbSize = sizeof(update);
  update.fMask = SIF_POS;
  update.nPos = p;
  SetScrollInfo(hwnd, barKind, &update, TRUE);
  return p;
}
