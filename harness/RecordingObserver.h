#pragma once
#include <windows.h>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/ExclusiveLock.h"
#include "base/ScopedEvent.h"
#include "base/ScopedHandle.h"
#include "capture/WorkerObserver.h"

// One thing a capture worker told its observer: SheetReady(width, height), RowStarted(top, 0),
// CellLanded(0, 0) or Finished(saved, 0).
struct WorkerEvent {
  enum class Kind { kSheetReady, kRowStarted, kCellLanded, kFinished };
  Kind kind = Kind::kFinished;
  int first = 0;
  int second = 0;
};
bool operator==(const WorkerEvent& a, const WorkerEvent& b);
// Names the event in a failed comparison.
void PrintTo(const WorkerEvent& event, std::ostream* out);

// The capture worker's observer for tests and benchmarks, in the preview window's place but
// without a window: it records what the worker tells, in order, lets the worker on at once after
// every cell (signalling the event to give the worker as its job's cellPainted, as the preview
// does once it has painted), answers the overwrite question as set and lets another thread wait
// for the end.
class RecordingObserver : public WorkerObserver {
 public:
  RecordingObserver() = default;
  RecordingObserver(const RecordingObserver&) = delete;
  RecordingObserver& operator=(const RecordingObserver&) = delete;

  void SheetReady(int width, int height) override;
  void RowStarted(int top) override;
  void CellLanded() override;
  void Finished(bool saved) override;
  bool AllowOverwrite(const char* path) override;

  // The event for the job's cellPainted.
  HANDLE CellPainted() const { return cellPainted_.Handle(); }
  // Waits up to `limitMs` for Finished; true when it came.
  bool WaitForFinish(DWORD limitMs);
  // Forgets everything recorded, for the next worker.
  void Clear();

  std::vector<WorkerEvent> Events() const;
  bool Saved() const;
  int CellsLanded() const;
  // The paths the overwrite question was asked for.
  std::vector<std::string> OverwriteQuestions() const;

  // Set before the worker starts: runs on the worker's thread as each event is recorded, before
  // the worker goes on (a cell's paint, say).
  std::function<void(const WorkerEvent&)> onEvent;
  // Set before the worker starts: the answer to the overwrite question.
  bool overwriteAnswer = true;

 private:
  void Record(const WorkerEvent& event);

  mutable ExclusiveLock lock_;
  std::vector<WorkerEvent> events_;
  std::vector<std::string> overwriteQuestions_;
  // Manual reset: stays signalled once the worker has finished.
  ScopedHandle finished_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  ScopedEvent cellPainted_;
};
