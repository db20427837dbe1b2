#pragma once
#include <windows.h>

// Starts a run from the main dialog's fields: validates them, creates the preview window, fills
// BatchQueue in a folder run, hides the main dialog, shows the preview window and starts the
// first CaptureWorker. Nothing happens after a failed validation or a failed window creation.
void StartRun();

// Makes BatchQueue under the preview window and queues the files of the movie folder (main
// dialog field 1000) whose extension is in Dir_ExtName. True when at least one movie was queued;
// otherwise a warning was shown.
bool FillBatchQueue();

// Destroys BatchQueue's window, if it has one, and forgets its handle.
void DestroyBatchQueue();

// Starts CaptureWorker on a new thread. 1 if the thread was started, else 0.
int StartCaptureWorker();

// The preview window's answer to WM_JOB_FINISHED: the next movie of a folder run, or the end of
// the run. `saved` is the message's wParam: 1 when the worker saved its sheet.
void OnJobFinished(WPARAM saved);
