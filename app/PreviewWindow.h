#pragma once
#include <windows.h>

#include "ui/controls/ScrollBarCtl.h"
#include "ui/window/Window.h"

struct AppSettingsBlock;
class RunControl;

// Class name of the preview window.
constexpr char kPreviewClassName[] = "PindyPreview";

// The window that shows the run's sheet while the worker fills it. It exists for one run; the
// one object is bound to a new window for every run. It follows the worker's posted progress
// (titles, scrolling, repaints) and hands WM_JOB_FINISHED to run control. Destroying the window
// stores its size and lets run control free the sheet and show the main dialog again.
class PreviewWindow : public Window {
 public:
  PreviewWindow(AppSettingsBlock& settings, RunControl& run) : settings_(settings), run_(run) {}

  // Registers "PindyPreview" (icon 102, arrow cursor, no background brush, menu 103). The
  // class atom, or 0 (for example when it is registered already).
  static ATOM RegisterPreviewClass();

  // Clamps PrevWndW and PrevWndH to the work area and makes the hidden window at (0, 0) with
  // that size and the starting title. 1 if made, else 0; no message is shown.
  int CreateHidden();
  // "DirectShow初期化中...", the title while a movie is being opened.
  void ShowStartingTitle();
  // The run has ended: the window may be closed, the stop commands are grayed.
  void EnableClosing();

  // Ranges 0..w-1 and 0..h-1 from the sheet's size, pages from the client size; a bar that
  // is not needed is shown disabled. Positions are left to the system.
  void UpdateScrollRanges();
  // Vertical position y in sheet pixels (clamped by the system), then a repaint without erasing.
  void ScrollToRow(int y);

  int OnCreate(CREATESTRUCTA* create) override;
  // Refused while the system menu's Close is grayed, that is while a run goes on.
  int OnClose() override;
  int OnDestroy() override;
  int OnCommand(UINT id, UINT code, HWND control) override;
  int OnPaint() override;
  int OnVScroll(UINT code, UINT thumb, HWND source) override;
  int OnHScroll(UINT code, UINT thumb, HWND source) override;
  int OnSize(UINT kind, int width, int height) override;
  int OnSizing(WPARAM edge, RECT* rect) override;
  int OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ScrollBarCtl horizontalBar;
  ScrollBarCtl verticalBar;

 private:
  // "出力中...[WxH] movie" or "出力完了 [WxH] movie" for the current movie's sheet.
  void ShowSheetTitle(const char* format);

  AppSettingsBlock& settings_;
  RunControl& run_;
  // The current sheet's size, as the worker reported it.
  SIZE sheetSize_ = {0, 0};
};
