#pragma once
#include <memory>

#include "capture/FrameSourceFactory.h"

class MovieSource;

// Makes the program's own frame source, which reads every movie through the engine that suits
// it. Keeps the engines' headers out of the files that only start runs.
class MovieSourceFactory : public FrameSourceFactory {
 public:
  MovieSourceFactory();
  ~MovieSourceFactory();
  MovieSourceFactory(const MovieSourceFactory&) = delete;
  MovieSourceFactory& operator=(const MovieSourceFactory&) = delete;

  // The source opening ahead, if one is, else a new one.
  std::unique_ptr<FrameSource> MakeSource() override;
  // Makes the next source now and starts it opening `path` (see MovieSource::OpenAhead).
  void OpenAhead(const char* path);

 private:
  std::unique_ptr<MovieSource> ahead_;
};
