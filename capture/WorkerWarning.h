#pragma once

struct MovieJob;

// The worker's warning box: the standard task-modal warning without owner, or nothing when the
// job asks for quiet warnings. MessageBoxA's result, or 0 when silent. In an unattended run the
// warning is a line on the error stream, after the movie's path.
int WorkerWarning(const MovieJob& job, const char* text);
