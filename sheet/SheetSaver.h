#pragma once
#include <windows.h>

class Dialog;

// Names SheetImage's output file from the main dialog's fields, the run state and the settings,
// asks before overwriting when the user wants that, and writes it as BMP or JPEG. Runs on the
// worker thread: the fields are read through window calls that the dialog's own thread carries
// out. The overwrite question is owned by `previewWindow`; a failed write is reported through
// WorkerWarning. 1 when the sheet was written, 0 when declined or failed.
int SaveSheet(const Dialog& mainDialog, HWND previewWindow);
