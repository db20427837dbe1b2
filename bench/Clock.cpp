/*
 * Keeps time as raw counter ticks, divided by the counter's frequency only when seconds are
 * wanted.
 */
#include "bench/Clock.h"

LONGLONG ClockTicks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double TicksToSeconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}
