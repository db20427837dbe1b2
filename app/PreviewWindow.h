#pragma once
#include <windows.h>

#include <string>

#include "app/RunView.h"
#include "ui/controls/ScrollBarCtl.h"
#include "ui/window/Window.h"

struct AppSettingsBlock;

// Class name of the preview window.
constexpr char kPreviewClassName[] = "PindyPreview";

// The window that shows the run's sheet while the worker fills it. It exists for one run; the
// one object is bound to a new window for every run. It paints the sheet and scrolls over it as
// run control tells it (RunView), and sends the user's commands to the run's relay.
// Destroying the window stores its size and lets run control free the sheet and show the main
// dialog again.
class PreviewWindow : public Window, public RunView {
 public:
  explicit PreviewWindow(AppSettingsBlock& settings) : settings_(settings) {}

  // Registers "PindyPreview" (icon 102, arrow cursor, no background brush, menu 103). The
  // class atom, or 0 (for example when it is registered already).
  static ATOM RegisterPreviewClass();

  // Clamps PrevWndW and PrevWndH to the work area and makes the hidden window at (0, 0) with
  // that size and the starting title; no message is shown.
  bool CreateHidden(HWND commandTarget, const SheetCanvas& sheet, bool folderRun) override;
  void ShowCentred() override;
  // "DirectShow初期化中...".
  void ShowStartingTitle() override;
  // "出力中...[WxH] movie".
  void ShowNewSheet(int width, int height, const char* movieName) override;
  // Vertical position y in sheet pixels (clamped by the system), then a repaint without erasing.
  void ScrollToRow(int y) override;
  void PaintNow() override;
  // "出力完了 [WxH] movie", with the size ShowNewSheet was told.
  void ShowSavedTitle(const char* movieName) override;
  void SetSkippedCount(int count) override;
  void EnableClosing() override;
  void Close() override { Destroy(); }
  HWND WindowHandle() const override { return Hwnd(); }

  // Ranges 0..w-1 and 0..h-1 from the sheet's size, pages from the client size; a bar that
  // is not needed is shown disabled. Positions are left to the system.
  void UpdateScrollRanges();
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

  ScrollBarCtl horizontalBar;
  ScrollBarCtl verticalBar;

 private:
  // One of the sheet titles for the current sheet's size.
  void ShowSheetTitle(const char* format, const char* movieName);

  AppSettingsBlock& settings_;
  // Set for each window, by CreateHidden.
  HWND commandTarget_ = nullptr;
  const SheetCanvas* sheet_ = nullptr;
  bool folderRun_ = false;
  // The current sheet's size, as run control reported it.
  // Movies of the run skipped, for the titles; 0 leaves them as they are.
  int skipped_ = 0;
  // The sheet title shown last, to say a new count in; no format while a movie is opened.
  const char* titleFormat_ = nullptr;
  std::string titleName_;
  SIZE sheetSize_ = {0, 0};
};
