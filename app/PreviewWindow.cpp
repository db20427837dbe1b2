#include "app/PreviewWindow.h"

#include <cstdio>
#include <cstring>

#include "app/AppSettings.h"
#include "app/RunControl.h"
#include "base/TextBuffer.h"
#include "app/PreviewMessages.h"
#include "capture/StopRequest.h"
#include "sheet/OutputNaming.h"
#include "resources/resource.h"
#include "ui/controls/Icons.h"

namespace {

const char kStartingTitle[] = "DirectShow初期化中...";
const char kFillingTitle[] = "出力中...[%dx%d] %s";
const char kSavedTitle[] = "出力完了 [%dx%d] %s";
// Room for the fixed part of a title besides the movie name.
constexpr int kTitleRoom = 64;

const char kOverwriteQuestion[] = "ファイルが存在します。\n上書きしますか？";
const char kOverwriteCaption[] = "確認";
constexpr UINT kOverwriteStyle = MB_YESNO | MB_ICONQUESTION;
// How often a worker waiting for the overwrite answer looks for a stop request, and how long a
// worker's last word waits for room in a full message queue before it tries again.
constexpr DWORD kAnswerPollMs = 50;
constexpr DWORD kFullQueueRetryMs = 10;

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

}  // namespace

ATOM PreviewWindow::RegisterPreviewClass() {
  return RegisterWindowClass(kPreviewClassName, LoadIconImage(IDI_PINDAREL, kLargeIconSize),
                             LoadIconImage(IDI_PINDAREL, kSmallIconSize),
                             LoadCursorA(nullptr, IDC_ARROW), nullptr,
                             MAKEINTRESOURCEA(IDR_PREVIEW_MENU), 0);
}

bool PreviewWindow::CreateHidden() {
  RECT workArea = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  const int32_t workWidth = workArea.right - workArea.left;
  const int32_t workHeight = workArea.bottom - workArea.top;
  if (settings_.PrevWndW > workWidth)
    settings_.PrevWndW = workWidth;
  if (settings_.PrevWndH > workHeight)
    settings_.PrevWndH = workHeight;
  sheetSize_ = {0, 0};
  return Create(0, kPreviewClassName, kStartingTitle, kPreviewStyle, 0, 0, settings_.PrevWndW,
                settings_.PrevWndH, nullptr, nullptr) != 0;
}

void PreviewWindow::ShowCentred() {
  Center(nullptr);
  Show(SW_SHOWNORMAL);
}

void PreviewWindow::SheetReady(int width, int height) {
  PostMessageA(Hwnd(), WM_SHEET_READY, static_cast<WPARAM>(width), height);
}

void PreviewWindow::RowStarted(int top) {
  PostMessageA(Hwnd(), WM_SHEET_ROW, static_cast<WPARAM>(top), 0);
}

void PreviewWindow::CellLanded() {
  PostMessageA(Hwnd(), WM_SHEET_CELL, 0, 0);
}

void PreviewWindow::Finished(bool saved) {
  // A full queue empties as this thread's messages are handled; the window outlives the worker.
  while (!PostMessageA(Hwnd(), WM_JOB_FINISHED, saved ? 1 : 0, 0) && IsWindow(Hwnd()))
    Sleep(kFullQueueRetryMs);
}

bool PreviewWindow::AllowOverwrite(const char*) {
  ResetEvent(overwriteAnswered_.Handle());
  if (!PostMessageA(Hwnd(), WM_ASK_OVERWRITE, 0, 0))
    return false;
  for (;;) {
    if (WaitForSingleObject(overwriteAnswered_.Handle(), kAnswerPollMs) == WAIT_OBJECT_0)
      return OverwriteAllowed(overwriteAnswer_);
    if (run_.StopRequest() != StopRequest::kNone)
      return false;
  }
}

void PreviewWindow::ShowStartingTitle() {
  SetText(kStartingTitle);
}

void PreviewWindow::ShowSheetTitle(const char* format) {
  const char* name = run_.CurrentJob().movieName.Chars();
  TextBuffer title;
  title.Reserve(static_cast<int>(std::strlen(name)) + kTitleRoom);
  std::snprintf(title.Chars(), title.Size(), format, static_cast<int>(sheetSize_.cx),
                static_cast<int>(sheetSize_.cy), name);
  SetText(title.Chars());
}

void PreviewWindow::EnableClosing() {
  const HMENU menu = GetMenu(Hwnd());
  EnableMenuItem(menu, IDM_PREVIEW_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  DrawMenuBar(Hwnd());
}

void PreviewWindow::UpdateScrollRanges() {
  const SIZE sheet = run_.Sheet().Size();
  SIZE client;
  ClientSize(client);
  horizontalBar.SetRange(0, sheet.cx - 1, static_cast<UINT>(client.cx), 1, 1);
  verticalBar.SetRange(0, sheet.cy - 1, static_cast<UINT>(client.cy), 1, 1);
}

void PreviewWindow::ScrollToRow(int y) {
  verticalBar.SetPos(y, 1);
  InvalidateAll();
}

bool PreviewWindow::OnCreate(CREATESTRUCTA*) {
  horizontalBar.Init(Hwnd(), SB_HORZ);
  verticalBar.Init(Hwnd(), SB_VERT);
  UpdateScrollRanges();
  // The caption's close box and Alt+F4 stay off until the run has ended.
  EnableMenuItem(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  if (!run_.FolderRun())
    EnableMenuItem(GetMenu(Hwnd()), IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  return true;
}

bool PreviewWindow::OnClose() {
  // Windows refuses a close while the system menu's Close is grayed; Wine turns Alt+F4 into a
  // close regardless, which would free the sheet under a running worker.
  const UINT state = GetMenuState(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

bool PreviewWindow::OnDestroy() {
  SIZE size;
  WindowSize(size);
  // A minimised window's rectangle is its icon; the size to keep is the restored one.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  if (IsIconic(Hwnd()) && GetWindowPlacement(Hwnd(), &placement)) {
    size.cx = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    size.cy = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  }
  settings_.PrevWndW = size.cx;
  settings_.PrevWndH = size.cy;
  run_.OnPreviewDestroyed();
  return true;
}

bool PreviewWindow::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDM_PREVIEW_STOP:
      run_.RequestStop(StopRequest::kCurrentMovie);
      return true;
    case IDM_PREVIEW_STOP_ALL:
      run_.RequestStop(StopRequest::kAll);
      return true;
    case IDM_PREVIEW_CLOSE:
      Destroy();
      return true;
    default:
      return false;
  }
}

bool PreviewWindow::OnPaint() {
  const int hpos = horizontalBar.GetPos();
  const int vpos = verticalBar.GetPos();
  RECT client;
  ClientRect(client);
  PaintScope scope(Hwnd());
  const SIZE sheet = run_.Sheet().Draw(scope.dc, hpos, vpos);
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
  return true;
}

bool PreviewWindow::OnVScroll(UINT code, UINT thumb, HWND source) {
  if (verticalBar.HandleScroll(code, thumb, source) == -1)
    return false;
  InvalidateAll();
  return true;
}

bool PreviewWindow::OnHScroll(UINT code, UINT thumb, HWND source) {
  if (horizontalBar.HandleScroll(code, thumb, source) == -1)
    return false;
  InvalidateAll();
  return true;
}

bool PreviewWindow::OnSize(UINT, int, int) {
  // A maximise or restore changes the client size without WM_SIZING.
  UpdateScrollRanges();
  return true;
}

bool PreviewWindow::OnSizing(WPARAM, RECT*) {
  UpdateScrollRanges();
  Invalidate(nullptr, 1);
  return true;
}

bool PreviewWindow::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHEET_READY:
      sheetSize_ = {static_cast<LONG>(wParam), static_cast<LONG>(lParam)};
      UpdateScrollRanges();
      ShowSheetTitle(kFillingTitle);
      Invalidate(nullptr, TRUE);
      return true;
    case WM_SHEET_ROW:
      ScrollToRow(static_cast<int>(wParam));
      return true;
    case WM_SHEET_CELL:
      // Painted now, so the worker, waiting for it, can go on at once.
      InvalidateAll();
      UpdateWindow(Hwnd());
      run_.OnCellPainted();
      return true;
    case WM_ASK_OVERWRITE:
      overwriteAnswer_ = MessageBoxA(Hwnd(), kOverwriteQuestion, kOverwriteCaption, kOverwriteStyle);
      SetEvent(overwriteAnswered_.Handle());
      return true;
    case WM_JOB_FINISHED:
      if (wParam)
        ShowSheetTitle(kSavedTitle);
      run_.OnJobFinished(wParam);
      return true;
    default:
      return false;
  }
}
