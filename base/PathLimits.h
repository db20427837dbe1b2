#pragma once

// Capacity of the text buffers that hold one path: MAX_PATH UTF-16 units take at most three
// UTF-8 bytes each (a pair of surrogates, four).
constexpr int kPathCapacity = 1023;
