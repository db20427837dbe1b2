#pragma once
#include <windows.h>

#include "app/RunView.h"
#include "base/ScopedEvent.h"
#include "capture/WorkerObserver.h"
#include "ui/controls/ScrollBarCtl.h"
#include "ui/window/Window.h"

struct AppSettingsBlock;
class RunControl;

// Class name of the preview window.
constexpr char kPreviewClassName[] = "PindyPreview";

// The window that shows the run's sheet while the worker fills it. It exists for one run; the
// one object is bound to a new window for every run. What the worker tells it, from the
// worker's thread, it posts to itself (see PreviewMessages.h) and follows on its own thread
// (titles, scrolling, repaints, the overwrite question); the worker's end goes on to run
// control. Destroying the window stores its size and lets run control free the sheet and show
// the main dialog again.
class PreviewWindow : public Window, public RunView, public WorkerObserver {
 public:
  PreviewWindow(AppSettingsBlock& settings, RunControl& run) : settings_(settings), run_(run) {}

  // Registers "PindyPreview" (icon 102, arrow cursor, no background brush, menu 103). The
  // class atom, or 0 (for example when it is registered already).
  static ATOM RegisterPreviewClass();

  // Clamps PrevWndW and PrevWndH to the work area and makes the hidden window at (0, 0) with
  // that size and the starting title; no message is shown.
  bool CreateHidden() override;
  void ShowCentred() override;
  // "DirectShow初期化中...".
  void ShowStartingTitle() override;
  void EnableClosing() override;
  void Close() override { Destroy(); }
  HWND WindowHandle() const override { return Hwnd(); }
  WorkerObserver& Observer() override { return *this; }

  // From the worker's thread: posted to this window.
  void SheetReady(int width, int height) override;
  void RowStarted(int top) override;
  void CellLanded() override;
  // Posted however full the queue is, while the window lasts: the run ends on it.
  void Finished(bool saved) override;
  // Asked in a box owned by this window, on its own thread; the worker waits for the answer or
  // for a stop request.
  bool AllowOverwrite(const char* path) override;

  // Ranges 0..w-1 and 0..h-1 from the sheet's size, pages from the client size; a bar that
  // is not needed is shown disabled. Positions are left to the system.
  void UpdateScrollRanges();
  // Vertical position y in sheet pixels (clamped by the system), then a repaint without erasing.
  void ScrollToRow(int y);

  bool OnCreate(CREATESTRUCTA* create) override;
  // Refused while the system menu's Close is grayed, that is while a run goes on.
  bool OnClose() override;
  bool OnDestroy() override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnPaint() override;
  bool OnVScroll(UINT code, UINT thumb, HWND source) override;
  bool OnHScroll(UINT code, UINT thumb, HWND source) override;
  bool OnSize(UINT kind, int width, int height) override;
  bool OnSizing(WPARAM edge, RECT* rect) override;
  bool OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ScrollBarCtl horizontalBar;
  ScrollBarCtl verticalBar;

 private:
  // "出力中...[WxH] movie" or "出力完了 [WxH] movie" for the current movie's sheet.
  void ShowSheetTitle(const char* format);

  AppSettingsBlock& settings_;
  RunControl& run_;
  // The current sheet's size, as the worker reported it.
  SIZE sheetSize_ = {0, 0};
  // The overwrite question's answer, written before answered_ is signalled.
  int overwriteAnswer_ = 0;
  ScopedEvent overwriteAnswered_;
};
