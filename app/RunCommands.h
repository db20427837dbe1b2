#pragma once

#include "capture/StopRequest.h"

// What the user does to a run through the window that shows it (the preview window), as the
// run's relay hands it to run control (see PreviewCommands.h).

class RunCommands {
 public:
  // StopRequest::kCurrentMovie or StopRequest::kAll.
  virtual void RequestStop(StopRequest request) = 0;
  // The window is going: the run ends with it.
  virtual void OnPreviewDestroyed() = 0;

 protected:
  ~RunCommands() = default;
};
