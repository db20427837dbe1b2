#pragma once

struct MovieJob;

// The worker's warning box: the standard task-modal warning without owner, or nothing when the
// job asks for quiet warnings. MessageBoxA's result, or 0 when silent.
int WorkerWarning(const MovieJob& job, const char* text);
