/*
 * Hands out movie sources, giving away the one opening ahead if there is one; the result is null
 * when memory runs out.
 */
#include "capture/MovieSourceFactory.h"

#include <new>

#include "capture/MovieSource.h"

MovieSourceFactory::MovieSourceFactory() = default;

MovieSourceFactory::~MovieSourceFactory() = default;

std::unique_ptr<FrameSource> MovieSourceFactory::MakeSource() {
  if (ahead_)
    return std::unique_ptr<FrameSource>(ahead_.release());
  return std::unique_ptr<FrameSource>(new (std::nothrow) MovieSource());
}

void MovieSourceFactory::OpenAhead(const char* path) {
  // Replacing a source not yet handed out waits for its opening to end.
  ahead_.reset(new (std::nothrow) MovieSource());
  if (ahead_)
    ahead_->OpenAhead(path);
}
