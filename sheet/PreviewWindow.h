#pragma once
#include <windows.h>

#include "ui/controls/ScrollBarCtl.h"
#include "ui/window/Window.h"

// Class name of the preview window.
constexpr char kPreviewClassName[] = "PindyPreview";

// The window that shows SheetImage while a run fills it. It exists for one run; the one global
// object is bound to a new window for every run. Destroying the window stores its size, frees
// the sheet and shows the main dialog again. The worker thread calls SetText,
// UpdateScrollRanges, ScrollToRow, Invalidate, InvalidateAll and Post on it.
class PreviewWindow : public Window {
 public:
  PreviewWindow() = default;

  // Registers "PindyPreview" (icon 102, arrow cursor, no background brush, menu 103). The
  // class atom, or 0 (for example when it is registered already).
  static ATOM RegisterPreviewClass();

  // Clamps PrevWndW and PrevWndH to the work area and makes the hidden window at (0, 0) with
  // that size and the title "DirectShow初期化中...". 1 if made, else 0; no message is shown.
  int CreateHidden();

  // Ranges 0..w-1 and 0..h-1 from SheetImage's size, pages from the client size; a bar that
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
  int OnSizing(WPARAM edge, RECT* rect) override;
  int OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ScrollBarCtl horizontalBar;
  ScrollBarCtl verticalBar;
};

extern PreviewWindow ThePreviewWindow;
