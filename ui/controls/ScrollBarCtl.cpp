#include "ui/controls/ScrollBarCtl.h"

namespace {
// The thumb value of WM_HSCROLL/WM_VSCROLL is a 16-bit word.
const int kLargestMessagePosition = 0xFFFF;
}  // namespace

void ScrollBarCtl::Init(HWND window, WORD kind) {
  Hold(window);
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
  return SetScrollInfo(Hwnd(), barKind, &info, redraw);
}

int ScrollBarCtl::SetPos(int position, int redraw) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = position;
  return SetScrollInfo(Hwnd(), barKind, &info, redraw);
}

int ScrollBarCtl::GetPos() const {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  GetScrollInfo(Hwnd(), barKind, &info);
  return info.nPos;
}

namespace {

// Where a scroll code asks the bar to go, before any clamping.
int RequestedPosition(UINT code, UINT thumb, const SCROLLINFO& info) {
  const int page = static_cast<int>(info.nPage);
  switch (code) {
    case SB_LINEUP:
      return info.nPos - 1;
    case SB_LINEDOWN:
      return info.nPos + 1;
    case SB_PAGEUP:
      return info.nPos - page;
    case SB_PAGEDOWN:
      return info.nPos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // A range past 16 bits (a tall or wide sheet) gets the whole drag position from the bar.
      return info.nMax > kLargestMessagePosition ? info.nTrackPos : static_cast<int>(thumb);
    case SB_TOP:
      return info.nMin;
    case SB_BOTTOM:
      return info.nMax;
    default:
      return info.nPos;
  }
}

// Kept within the range, and so that the highest position shows the last page in full.
int ClampedPosition(UINT code, int p, const SCROLLINFO& info) {
  if (code == SB_TOP) {
    if (p > info.nMax)
      p = info.nMax;
  } else if (p < info.nMin) {
    p = info.nMin;
  } else if (p > info.nMax) {
    p = info.nMax;
  }
  // The system keeps the page within the range, so this never goes below the minimum.
  const int page = static_cast<int>(info.nPage);
  if (p + page > info.nMax + 1)
    p = info.nMax - page + 1;
  return p;
}

}  // namespace

int ScrollBarCtl::HandleScroll(UINT code, UINT thumb, HWND source) {
  // A control bar answers only its own messages; a window's own bar sends a null source.
  HWND expectedSource = barKind == SB_CTL ? Hwnd() : nullptr;
  if (source != expectedSource)
    return -1;

  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(Hwnd(), barKind, &info);
  const int p = ClampedPosition(code, RequestedPosition(code, thumb, info), info);

  SCROLLINFO update = {};
  update.cbSize = sizeof(update);
  update.fMask = SIF_POS;
  update.nPos = p;
  SetScrollInfo(Hwnd(), barKind, &update, TRUE);
  return p;
}
