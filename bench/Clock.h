#pragma once
#include <windows.h>

// The performance counter and its ticks as seconds.
LONGLONG ClockTicks();
double TicksToSeconds(LONGLONG ticks);
