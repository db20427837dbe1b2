#pragma once

// What this process holds, in mebibytes, as Windows counts it.
struct ProcessMemory {
  double privateMb = 0;
  double workingSetMb = 0;
};

ProcessMemory MeasureProcessMemory();
