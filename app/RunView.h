#pragma once
#include <windows.h>

class WorkerObserver;

// What run control needs of the window that shows a run (the preview window).
class RunView {
 public:
  // Makes the window, hidden; false when it cannot be made (nothing is shown then).
  virtual bool CreateHidden() = 0;
  // Centres the window on the screen and shows it.
  virtual void ShowCentred() = 0;
  // The title while a movie is being opened.
  virtual void ShowStartingTitle() = 0;
  // The run has ended: the window may be closed, the stop commands are grayed.
  virtual void EnableClosing() = 0;
  // Destroys the window; run control hears of it through OnPreviewDestroyed.
  virtual void Close() = 0;
  // Null while there is no window.
  virtual HWND WindowHandle() const = 0;
  // What the worker tells its progress to.
  virtual WorkerObserver& Observer() = 0;

 protected:
  ~RunView() = default;
};
