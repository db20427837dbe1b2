/*
 * Shows a sheet in a scrollable window while a run fills it, and reports stop commands and the
 * window's end to the command target. CreateHidden comes first, because it stores the sheet that
 * every later measurement and paint reads. From then on run control drives the title, the scroll
 * position and the repaints. Closing stays blocked until EnableClosing, and OnDestroy stores the
 * window size before it tells the target.
 */
#include "app/PreviewWindow.h"

#include <cstdio>
#include <cstring>

#include "app/AppSettings.h"
#include "app/PreviewCommands.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "resources/resource.h"
#include "ui/controls/Icons.h"

namespace {

// Room for the fixed part of a title besides the movie name.
constexpr int kTitleRoom = 64;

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

bool PreviewWindow::CreateHidden(HWND commandTarget, const SheetCanvas& sheet, bool folderRun) {
  // These are set before Create because WM_CREATE arrives inside that call, and OnCreate already
  // reads sheet_ and folderRun_.
  commandTarget_ = commandTarget;
  sheet_ = &sheet;
  folderRun_ = folderRun;
  RECT workArea = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  const int32_t workWidth = workArea.right - workArea.left;
  const int32_t workHeight = workArea.bottom - workArea.top;
  // The stored size is only ever reduced: a width of 1900 on a work area 1600 wide becomes 1600,
  // in the settings too.
  if (settings_.PrevWndW > workWidth)
    settings_.PrevWndW = workWidth;
  if (settings_.PrevWndH > workHeight)
    settings_.PrevWndH = workHeight;
  sheetSize_ = {0, 0};
  return Create(0, kPreviewClassName, ProgramText::Get(IDS_STARTING_TITLE), kPreviewStyle, 0, 0,
                settings_.PrevWndW, settings_.PrevWndH, nullptr, nullptr) != 0;
}

void PreviewWindow::ShowCentred() {
  Center(nullptr);
  Show(SW_SHOWNORMAL);
}

void PreviewWindow::ShowStartingTitle() {
  // With no format, SetSkippedCount stores a new count but leaves this title alone.
  titleFormat_ = nullptr;
  SetText(ProgramText::Get(IDS_STARTING_TITLE));
}

void PreviewWindow::ShowNewSheet(int width, int height, const char* movieName) {
  // The size has to be set first, since ShowSheetTitle prints it.
  sheetSize_ = {width, height};
  UpdateScrollRanges();
  ShowSheetTitle(ProgramText::Get(IDS_FILLING_TITLE), movieName);
  Invalidate(nullptr, TRUE);
}

void PreviewWindow::PaintNow() {
  // UpdateWindow does nothing without an invalid area. With one it sends WM_PAINT directly, past
  // the message queue, so painting is finished on return and run control can let the waiting
  // worker go on.
  InvalidateAll();
  UpdateWindow(Hwnd());
}

void PreviewWindow::ShowSavedTitle(const char* movieName) {
  ShowSheetTitle(ProgramText::Get(IDS_SAVED_TITLE), movieName);
}

void PreviewWindow::SetSkippedCount(int count) {
  const bool changed = count != skipped_;
  skipped_ = count;
  // A sheet's title already shown counts them from now on.
  if (changed && titleFormat_)
    ShowSheetTitle(titleFormat_, titleName_.c_str());
}

void PreviewWindow::ShowSheetTitle(const char* format, const char* name) {
  titleFormat_ = format;
  // Pointers are compared, not text: SetSkippedCount passes titleName_'s own characters, which
  // need no copying.
  if (name != titleName_.c_str())
    titleName_ = name;
  TextBuffer title;
  const char* skippedFormat = ProgramText::Get(IDS_SKIPPED_TITLE);
  // kTitleRoom has to hold the title format's own text, both sizes and the skipped count; snprintf
  // cuts a longer title short.
  title.Reserve(static_cast<int>(std::strlen(name) + std::strlen(skippedFormat)) + kTitleRoom);
  std::snprintf(title.Chars(), title.Size(), format, static_cast<int>(sheetSize_.cx),
                static_cast<int>(sheetSize_.cy), name);
  if (skipped_ > 0) {
    // The count is passed as text, so the skipped format must take a string, not a number.
    char skipped[64];
    std::snprintf(skipped, sizeof(skipped), "%d", skipped_);
    const int length = title.Length();
    std::snprintf(title.Chars() + length, static_cast<size_t>(title.Size() - length), skippedFormat,
                  skipped);
  }
  SetText(title.Chars());
}

void PreviewWindow::EnableClosing() {
  const HMENU menu = GetMenu(Hwnd());
  EnableMenuItem(menu, IDM_PREVIEW_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  // OnClose reads the state of this item, so enabling it also lets WM_CLOSE through.
  EnableMenuItem(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  DrawMenuBar(Hwnd());
}

void PreviewWindow::UpdateScrollRanges() {
  // The ranges come from the sheet itself; sheetSize_ serves only the titles.
  const SIZE sheet = sheet_->Size();
  SIZE client;
  ClientSize(client);
  // A sheet 1000 wide in a client area 400 wide gets the range 0..999 with page 400. The system
  // then stops the position at 600, where the last column meets the right edge.
  horizontalBar.SetRange(0, sheet.cx - 1, static_cast<UINT>(client.cx), 1, 1);
  verticalBar.SetRange(0, sheet.cy - 1, static_cast<UINT>(client.cy), 1, 1);
}

void PreviewWindow::ScrollToRow(int y) {
  verticalBar.SetPos(y, 1);
  InvalidateAll();
}

bool PreviewWindow::OnCreate(CREATESTRUCTA*) {
  // The menu has to be attached before its items can be grayed below.
  UseMenu(IDR_PREVIEW_MENU);
  horizontalBar.Init(Hwnd(), SB_HORZ);
  verticalBar.Init(Hwnd(), SB_VERT);
  UpdateScrollRanges();
  // The caption's close box and Alt+F4 stay off until the run has ended.
  EnableMenuItem(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // A single movie has no queue behind it, so only the plain stop command applies.
  if (!folderRun_)
    EnableMenuItem(GetMenu(Hwnd()), IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  return true;
}

bool PreviewWindow::OnClose() {
  // Windows refuses a close while the system menu's Close is grayed; Wine turns Alt+F4 into a
  // close regardless, which would free the sheet under a running worker.
  const UINT state = GetMenuState(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState returns -1 for a missing item, and that value has every bit set, so it must be
  // ruled out before MF_GRAYED is tested. Returning true swallows the close.
  return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

bool PreviewWindow::OnDestroy() {
  SIZE size;
  WindowSize(size);
  // A minimised window's rectangle is its icon; the size to keep is the restored one.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  // A maximised window does not come this way: its full size is stored, and CreateHidden clamps it
  // next time.
  if (IsIconic(Hwnd()) && GetWindowPlacement(Hwnd(), &placement)) {
    size.cx = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    size.cy = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  }
  settings_.PrevWndW = size.cx;
  settings_.PrevWndH = size.cy;
  // Sent rather than posted: when this returns, run control has joined the workers and released
  // the sheet.
  SendMessageA(commandTarget_, WM_PREVIEW_GONE, 0, 0);
  return true;
}

bool PreviewWindow::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDM_PREVIEW_STOP:
      // This only passes the request on. Once the worker reports its end, run control either
      // closes the window or starts the next movie.
      SendMessageA(commandTarget_, WM_RUN_STOP, static_cast<WPARAM>(StopRequest::kCurrentMovie), 0);
      return true;
    case IDM_PREVIEW_STOP_ALL:
      SendMessageA(commandTarget_, WM_RUN_STOP, static_cast<WPARAM>(StopRequest::kAll), 0);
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
  // BeginPaint validates the update area, without which WM_PAINT would keep coming. EndPaint runs
  // when the scope ends, after the margins are filled.
  PaintScope scope(Hwnd());
  const SIZE sheet = sheet_->Draw(scope.dc, hpos, vpos);
  // The margins are measured from the client origin: a sheet smaller than the client area
  // is never scrolled in that direction.
  if (scope.paint.fErase) {
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // For a 300x200 sheet in a 400x350 client area, the right strip covers x 300..400 and the
    // bottom strip y 200..350. They overlap in the corner, which is harmless with one colour.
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
  // A result of -1 leaves the message unhandled. Otherwise the whole sheet has shifted, so
  // everything is repainted.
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
  // WM_SIZING arrives before the new size is applied, so OnSize sets the ranges again afterwards.
  UpdateScrollRanges();
  Invalidate(nullptr, 1);
  return true;
}
