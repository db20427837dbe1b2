#pragma once

// What a capture worker tells of its movie, from its own threads, in this order: SheetReady once
// the black sheet exists, then RowStarted at the start of every row and CellLanded after every
// cell, and Finished last. Each of these returns at once; after CellLanded the worker waits for
// its job's cellPainted event, cellPauseMs at most (50 ms). AllowOverwrite is the one question,
// asked while the sheet is saved: the worker waits for its answer.
class WorkerObserver {
 public:
  // The black sheet, `width` x `height`, exists.
  virtual void SheetReady(int width, int height) = 0;
  // The row whose top is `top` sheet pixels down starts.
  virtual void RowStarted(int top) = 0;
  // A cell is on the sheet.
  virtual void CellLanded() = 0;
  // The worker's last word: it touches nothing of its job, sheet or source after it.
  virtual void Finished(bool saved) = 0;
  // Whether the existing file at `path` may be overwritten by the sheet. False when a stop
  // request comes before the answer.
  virtual bool AllowOverwrite(const char* path) = 0;

 protected:
  ~WorkerObserver() = default;
};
