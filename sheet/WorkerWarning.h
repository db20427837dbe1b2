#pragma once

// The worker's warning box: the standard task-modal warning without owner, except in a folder
// run with QuietFolderErrors set, where nothing is shown. MessageBoxA's result, or 0 when silent.
int WorkerWarning(const char* text);
