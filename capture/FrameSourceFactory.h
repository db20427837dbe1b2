#pragma once
#include <memory>

class FrameSource;

// Makes the frame source a run reads its movies through.
class FrameSourceFactory {
 public:
  // Null when none can be made.
  virtual std::unique_ptr<FrameSource> MakeSource() = 0;

 protected:
  ~FrameSourceFactory() = default;
};
