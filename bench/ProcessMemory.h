#pragma once

// What this process holds, in mebibytes, as Windows counts it.
struct ProcessMemory {
  double privateMb = 0;
  double workingSetMb = 0;
  // The largest working set the process has had (Wine: its Linux process's VmHWM).
  double peakWorkingSetMb = 0;
};

ProcessMemory MeasureProcessMemory();
