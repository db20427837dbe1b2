#include "bench/ProcessMemory.h"

#include <windows.h>

#include <psapi.h>

namespace {
constexpr double kMebibyte = 1024.0 * 1024.0;
}  // namespace

ProcessMemory MeasureProcessMemory() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof(counters));
  // Wine fills PagefileUsage (its private figure) but leaves PrivateUsage at 0; on Windows the
  // two are the same.
  const SIZE_T privateBytes =
      counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  ProcessMemory memory;
  memory.privateMb = privateBytes / kMebibyte;
  memory.workingSetMb = counters.WorkingSetSize / kMebibyte;
  memory.peakWorkingSetMb = counters.PeakWorkingSetSize / kMebibyte;
  return memory;
}
