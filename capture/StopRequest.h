#pragma once
#include <cstdint>

// The stop request the worker tests before every cell; one byte, so that its atomic never locks.
enum class StopRequest : uint8_t {
  kNone,
  // The movie being made is given up on; a folder run goes on with the next.
  kCurrentMovie,
  // The whole run ends.
  kAll,
};
