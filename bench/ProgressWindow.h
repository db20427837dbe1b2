#pragma once
#include <windows.h>

#include <functional>

#include "base/ScopedEvent.h"

// A hidden message-only window that takes the capture worker's posts in place of the preview
// window, on the thread that made it. Like the preview, it lets the worker go on as soon as a
// new cell has arrived (the preview paints it first; this window has nothing to paint).
class ProgressWindow {
 public:
  ProgressWindow() = default;
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // 1 if the window was made.
  int Create();
  HWND Handle() const { return hwnd_; }
  // The event the worker waits on after every cell (the job's cellPainted).
  HANDLE CellPainted() const { return cellPainted_.Handle(); }
  // Pumps this thread's messages until WM_JOB_FINISHED arrives; `onSheetReady` runs when
  // WM_SHEET_READY does. 1 when the job finished, 0 when the message loop ended first.
  int WaitForJob(const std::function<void()>& onSheetReady);

  bool Saved() const { return saved_; }
  int CellsPosted() const { return cellsPosted_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnWorkerMessage(UINT message, WPARAM wParam);

  HWND hwnd_ = nullptr;
  const std::function<void()>* onSheetReady_ = nullptr;
  bool finished_ = false;
  bool saved_ = false;
  int cellsPosted_ = 0;
  ScopedEvent cellPainted_;
};
