#pragma once
#include "capture/FrameSourceFactory.h"

// Makes the program's own frame source, which reads every movie through the engine that suits
// it. Keeps the engines' headers out of the files that only start runs.
class MovieSourceFactory : public FrameSourceFactory {
 public:
  std::unique_ptr<FrameSource> MakeSource() override;
};
