#pragma once
#include <windows.h>

class SheetCanvas;

// What run control needs of the window that shows a run (the preview window). Everything is
// called on the user-interface thread; the window only shows what it is told.
class RunView {
 public:
  // Makes the window, hidden, to show `sheet` (which lives longer than the window), with "全て中止"
  // only in a folder run; the user's commands and the window's end are sent to `commandTarget`
  // (the run's relay: see PreviewCommands.h). False when it cannot be made (nothing is shown then).
  virtual bool CreateHidden(HWND commandTarget, const SheetCanvas& sheet, bool folderRun) = 0;
  // Centres the window on the screen and shows it.
  virtual void ShowCentred() = 0;
  // The title while a movie is being opened.
  virtual void ShowStartingTitle() = 0;
  // A new black sheet of `width` x `height` for `movieName`: scroll ranges, the filling title and
  // a repaint.
  virtual void ShowNewSheet(int width, int height, const char* movieName) = 0;
  // Scrolls to the row at `top` sheet pixels down.
  virtual void ScrollToRow(int top) = 0;
  // Paints what has changed on the sheet now, before returning.
  virtual void PaintNow() = 0;
  // The title of a saved sheet of `movieName`.
  virtual void ShowSavedTitle(const char* movieName) = 0;
  // How many movies of the run were skipped because their sheet was made already; the titles
  // that follow say so when it is not 0.
  virtual void SetSkippedCount(int count) = 0;
  // The run has ended: the window may be closed, the stop commands are grayed.
  virtual void EnableClosing() = 0;
  // Destroys the window; run control hears of it through the relay (WM_PREVIEW_GONE).
  virtual void Close() = 0;
  // Null while there is no window.
  virtual HWND WindowHandle() const = 0;

 protected:
  ~RunView() = default;
};
