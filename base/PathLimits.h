#pragma once

// Capacity of the text buffers that hold one path: the buffer class rounds MAX_PATH up to it.
constexpr int kPathCapacity = 511;
// Capacity of the buffers that hold one file name.
constexpr int kNameCapacity = 255;
