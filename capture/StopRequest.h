#pragma once
#include <cstdint>

// Values of the stop request the worker tests before every cell.
constexpr uint8_t kRunGoesOn = 0;
constexpr uint8_t kStopCurrentMovie = 1;
constexpr uint8_t kStopAll = 2;
