/*
 * Wraps one ANSI message box call, which blocks the calling thread.
 */
#include "base/ShowWarning.h"

#include <windows.h>

int ShowWarning(const char* text) {
  return MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
