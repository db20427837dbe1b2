#include "capture/WorkerWarning.h"

#include "base/Notifier.h"
#include "base/ShowWarning.h"
#include "capture/MovieJob.h"

int WorkerWarning(const MovieJob& job, const char* text) {
  // Unattended, every warning is a line naming the movie: nothing waits, so nothing is hidden.
  if (job.notifier && job.notifier->Unattended())
    return job.notifier->Warn(text, job.moviePath.Chars());
  if (job.quietWarnings)
    return 0;
  return ShowWarning(text);
}
