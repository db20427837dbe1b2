#include "capture/WorkerWarning.h"

#include "base/ShowWarning.h"
#include "capture/MovieJob.h"

int WorkerWarning(const MovieJob& job, const char* text) {
  if (job.quietWarnings)
    return 0;
  return ShowWarning(text);
}
