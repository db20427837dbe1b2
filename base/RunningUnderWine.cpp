/*
 * Looks up one export by name in the already loaded ntdll.
 */
#include "base/RunningUnderWine.h"

#include <windows.h>

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
