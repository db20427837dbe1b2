/*
 * Turns the worker's progress calls into entries of one list, kept with the overwrite questions
 * under lock_, so a test thread can read copies while the worker still runs. CellLanded and
 * Finished signal their events only after Record returns, by which time the entry is stored and
 * onEvent has run. Clear belongs between two workers, as it also resets both events.
 */
#include "harness/RecordingObserver.h"

#include <ostream>

namespace {

const char* NameOf(WorkerEvent::Kind kind) {
  switch (kind) {
    case WorkerEvent::Kind::kSheetReady:
      return "SheetReady";
    case WorkerEvent::Kind::kRowStarted:
      return "RowStarted";
    case WorkerEvent::Kind::kCellLanded:
      return "CellLanded";
    case WorkerEvent::Kind::kFinished:
      return "Finished";
    default:
      return "other";
  }
}

}  // namespace

bool operator==(const WorkerEvent& a, const WorkerEvent& b) {
  return a.kind == b.kind && a.first == b.first && a.second == b.second;
}

void PrintTo(const WorkerEvent& event, std::ostream* out) {
  *out << NameOf(event.kind) << "(" << event.first << ", " << event.second << ")";
}

void RecordingObserver::SheetReady(int width, int height) {
  Record({WorkerEvent::Kind::kSheetReady, width, height});
}

void RecordingObserver::RowStarted(int top) {
  Record({WorkerEvent::Kind::kRowStarted, top, 0});
}

void RecordingObserver::CellLanded() {
  Record({WorkerEvent::Kind::kCellLanded, 0, 0});
  SetEvent(cellPainted_.Handle());
}

void RecordingObserver::Finished(bool saved) {
  Record({WorkerEvent::Kind::kFinished, saved ? 1 : 0, 0});
  SetEvent(finished_.Handle());
}

bool RecordingObserver::AllowOverwrite(const char* path) {
  ExclusiveLock::Guard guard(lock_);
  overwriteQuestions_.push_back(path);
  return overwriteAnswer;
}

void RecordingObserver::Record(const WorkerEvent& event) {
  {
    ExclusiveLock::Guard guard(lock_);
    events_.push_back(event);
  }
  // The lock is released by now, so a slow callback holds up no reader on another thread, and the
  // list already contains this event.
  if (onEvent)
    onEvent(event);
}

bool RecordingObserver::WaitForFinish(DWORD limitMs) {
  return WaitForSingleObject(finished_.Handle(), limitMs) == WAIT_OBJECT_0;
}

void RecordingObserver::Clear() {
  ExclusiveLock::Guard guard(lock_);
  events_.clear();
  overwriteQuestions_.clear();
  // The event stays set after a finished run; without this, WaitForFinish would return true at
  // once for the next worker.
  ResetEvent(finished_.Handle());
  ResetEvent(cellPainted_.Handle());
}

std::vector<WorkerEvent> RecordingObserver::Events() const {
  ExclusiveLock::Guard guard(lock_);
  return events_;
}

bool RecordingObserver::Saved() const {
  ExclusiveLock::Guard guard(lock_);
  // False for an empty list, for a run still going and for Finished(false), whose first is 0.
  return !events_.empty() && events_.back().kind == WorkerEvent::Kind::kFinished &&
         events_.back().first == 1;
}

int RecordingObserver::CellsLanded() const {
  ExclusiveLock::Guard guard(lock_);
  int cells = 0;
  for (const WorkerEvent& event : events_)
    cells += event.kind == WorkerEvent::Kind::kCellLanded ? 1 : 0;
  return cells;
}

std::vector<std::string> RecordingObserver::OverwriteQuestions() const {
  ExclusiveLock::Guard guard(lock_);
  return overwriteQuestions_;
}
