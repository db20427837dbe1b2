#include "capture/MovieSourceFactory.h"

#include <new>

#include "capture/MovieSource.h"

std::unique_ptr<FrameSource> MovieSourceFactory::MakeSource() {
  return std::unique_ptr<FrameSource>(new (std::nothrow) MovieSource());
}
