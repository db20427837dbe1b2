#pragma once
#include <windows.h>

#include <functional>

class FrameSource;
struct MovieJob;

// How one run of the capture worker ended.
struct WorkerRunResult {
  // The worker told its end. When it did not (the worker thread did not start, or the time ran
  // out), the worker may still be running on this run's sheet: the caller ends the process.
  bool finished = false;
  bool saved = false;
};

// One movie through the real capture worker on a thread of its own, as a run of the program
// starts it, with a RecordingObserver in place of the preview window (the job's observer and
// cellPainted are set here). Waits for the end, timeoutMs at most when not 0; `onSheetReady`
// runs on the worker's thread once the sheet exists. Failures are told on stderr after
// `program`. A worker that does not end in time is left running: the caller ends the process.
// Ends the process at once with exit code 3, after a worker did not end in time: it still uses
// its run's objects, so nothing may be freed. The caller has said which movie hung.
[[noreturn]] void EndHungProcess();

WorkerRunResult RunWorkerOnce(MovieJob& job,
                              FrameSource& source,
                              const std::function<void()>& onSheetReady,
                              DWORD timeoutMs,
                              const char* program);
