#pragma once

// What run control does with a worker's word, on the user-interface thread, where the run's
// relay (RunEventRelay) hands it on in the order the worker told it.
class RunEvents {
 public:
  // The black sheet, `width` x `height`, exists.
  virtual void OnSheetReady(int width, int height) = 0;
  // The row whose top is `top` sheet pixels down starts.
  virtual void OnRowStarted(int top) = 0;
  // A cell is on the sheet; the worker waits until it is painted (or its pause is over).
  virtual void OnCellLanded() = 0;
  // The overwrite question, asked while the worker waits: true when the file may be replaced.
  virtual bool OnOverwriteAsked() = 0;
  // The worker's last word; its thread ends at once. `saved` when the sheet was saved.
  virtual void OnJobFinished(bool saved) = 0;
  // The same of the side job in `slot`, a movie made beside the preview's.
  virtual void OnSideJobFinished(int slot, bool saved) = 0;

 protected:
  ~RunEvents() = default;
};
