#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "imaging/DibImage.h"
#include "ui/controls/ListBoxCtl.h"

// What the worker and the user-interface thread share during a run. Only StopRequest changes
// while a worker runs; the other values are written between workers.

// Values of StopRequest.
constexpr uint8_t kRunGoesOn = 0;
constexpr uint8_t kStopCurrentMovie = 1;
constexpr uint8_t kStopAll = 2;

// Posted by the worker to the preview window as its last action; wParam is 1 when the sheet
// was saved, else 0; lParam is 0.
constexpr UINT WM_JOB_FINISHED = WM_USER + 1;

// Control id of the hidden list box of a folder run.
constexpr int kBatchQueueId = 5000;

// Written by the user-interface thread, read by the worker before every cell; relaxed loads and
// stores are enough, the worker only has to see a change by its next cell.
extern std::atomic<uint8_t> StopRequest;
// Non-zero while the run is a folder run.
extern uint8_t FolderRun;
// The BatchQueue entry that names the current movie of a folder run.
extern int32_t QueueIndex;
// Serial number of the next sheet named with a number.
extern int32_t SerialNumber;
// The sheet of the current movie; empty between runs.
extern DibImage SheetImage;
// The movies of a folder run, sorted by the list box itself; a window only during a folder run.
extern ListBoxCtl BatchQueue;

// Makes BatchQueue: a hidden, sorted list box child of `parent`. 1 if made, else 0.
int CreateBatchQueue(HWND parent);
