#include "sheet/PreviewWindow.h"

#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "resources/resource.h"
#include "sheet/RunControl.h"
#include "sheet/RunState.h"
#include "sheet/SheetLock.h"
#include "ui/controls/Icons.h"

PreviewWindow ThePreviewWindow;

namespace {

// "DirectShow初期化中..."
const char kStartingTitle[] = "DirectShow\x8F\x89\x8A\xFA\x89\xBB\x92\x86...";

// Caption, system menu, sizing border, minimise and maximise boxes and both scroll bars.
constexpr DWORD kPreviewStyle = WS_POPUP | WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

// BeginPaint and EndPaint as one holder.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc = BeginPaint(window_, &paint); }
  ~PaintScope() { EndPaint(window_, &paint); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  PAINTSTRUCT paint = {};
  HDC dc = nullptr;

 private:
  HWND window_;
};

// SheetImage's size, (0, 0) while it holds no bitmap. The caller holds the sheet lock.
SIZE SheetSizeLocked() {
  SIZE size = {0, 0};
  if (SheetImage.Bitmap()) {
    size.cx = SheetImage.Width();
    size.cy = SheetImage.Height();
  }
  return size;
}

}  // namespace

ATOM PreviewWindow::RegisterPreviewClass() {
  return RegisterWindowClass(kPreviewClassName, LoadIconImage(IDI_PINDAREL, kLargeIconSize),
                             LoadIconImage(IDI_PINDAREL, kSmallIconSize),
                             LoadCursorA(nullptr, IDC_ARROW), nullptr,
                             MAKEINTRESOURCEA(IDR_PREVIEW_MENU), 0);
}

int PreviewWindow::CreateHidden() {
  RECT workArea = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  const int32_t workWidth = workArea.right - workArea.left;
  const int32_t workHeight = workArea.bottom - workArea.top;
  if (AppSettings.PrevWndW > workWidth)
    AppSettings.PrevWndW = workWidth;
  if (AppSettings.PrevWndH > workHeight)
    AppSettings.PrevWndH = workHeight;
  return Create(0, kPreviewClassName, kStartingTitle, kPreviewStyle, 0, 0, AppSettings.PrevWndW,
                AppSettings.PrevWndH, nullptr, nullptr);
}

void PreviewWindow::UpdateScrollRanges() {
  SIZE sheet;
  {
    SheetImageLock lock;
    sheet = SheetSizeLocked();
  }
  SIZE client;
  ClientSize(client);
  horizontalBar.SetRange(0, sheet.cx - 1, static_cast<UINT>(client.cx), 1, 1);
  verticalBar.SetRange(0, sheet.cy - 1, static_cast<UINT>(client.cy), 1, 1);
}

void PreviewWindow::ScrollToRow(int y) {
  verticalBar.SetPos(y, 1);
  InvalidateAll();
}

int PreviewWindow::OnCreate(CREATESTRUCTA*) {
  horizontalBar.Init(hwnd, SB_HORZ);
  verticalBar.Init(hwnd, SB_VERT);
  UpdateScrollRanges();
  // The caption's close box and Alt+F4 stay off until the run has ended.
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  if (!FolderRun)
    EnableMenuItem(GetMenu(hwnd), IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  return 1;
}

int PreviewWindow::OnClose() {
  // Windows refuses a close while the system menu's Close is grayed; Wine turns Alt+F4 into a
  // close regardless, which would free the sheet under a running worker.
  const UINT state = GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
  return (state != static_cast<UINT>(-1) && (state & MF_GRAYED)) ? 1 : 0;
}

int PreviewWindow::OnDestroy() {
  if (FolderRun)
    DestroyBatchQueue();
  SIZE size;
  WindowSize(size);
  // A minimised window's rectangle is its icon; the size to keep is the restored one.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  if (IsIconic(hwnd) && GetWindowPlacement(hwnd, &placement)) {
    size.cx = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    size.cy = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  }
  AppSettings.PrevWndW = size.cx;
  AppSettings.PrevWndH = size.cy;
  TheMainDialog.Show(SW_SHOWNORMAL);
  SheetImageLock lock;
  SheetImage.Release();
  return 1;
}

int PreviewWindow::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDM_PREVIEW_STOP:
      StopRequest.store(kStopCurrentMovie, std::memory_order_relaxed);
      return 1;
    case IDM_PREVIEW_STOP_ALL:
      StopRequest.store(kStopAll, std::memory_order_relaxed);
      return 1;
    case IDM_PREVIEW_CLOSE:
      Destroy();
      return 1;
    default:
      return 0;
  }
}

int PreviewWindow::OnPaint() {
  const int hpos = horizontalBar.GetPos();
  const int vpos = verticalBar.GetPos();
  RECT client;
  ClientRect(client);
  PaintScope scope(hwnd);
  SheetImageLock lock;
  const SIZE sheet = SheetSizeLocked();
  // The margins are measured from the client origin: a sheet smaller than the client area
  // is never scrolled in that direction.
  if (scope.paint.fErase) {
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    if (sheet.cx < client.right) {
      const RECT right = {sheet.cx, 0, client.right, client.bottom};
      FillRect(scope.dc, &right, face);
    }
    if (sheet.cy < client.bottom) {
      const RECT bottom = {0, sheet.cy, client.right, client.bottom};
      FillRect(scope.dc, &bottom, face);
    }
  }
  // Positions left over from a larger sheet, before the ranges follow a new one, show nothing.
  const int width = sheet.cx - hpos;
  const int height = sheet.cy - vpos;
  if (width > 0 && height > 0)
    SheetImage.Draw(scope.dc, 0, 0, width, height, hpos, vpos);
  return 1;
}

int PreviewWindow::OnVScroll(UINT code, UINT thumb, HWND source) {
  if (verticalBar.HandleScroll(code, thumb, source) == -1)
    return 0;
  InvalidateAll();
  return 1;
}

int PreviewWindow::OnHScroll(UINT code, UINT thumb, HWND source) {
  if (horizontalBar.HandleScroll(code, thumb, source) == -1)
    return 0;
  InvalidateAll();
  return 1;
}

int PreviewWindow::OnSizing(WPARAM, RECT*) {
  UpdateScrollRanges();
  Invalidate(nullptr, 1);
  return 1;
}

int PreviewWindow::OnUserMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_JOB_FINISHED)
    return 0;
  OnJobFinished(wParam);
  return 1;
}
