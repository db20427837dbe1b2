#include "sheet/SheetLock.h"

#include <windows.h>

namespace {
// Statically initialised, so it is usable before and after every constructor of the program.
SRWLOCK sheetLock = SRWLOCK_INIT;
}  // namespace

void LockSheetImage() {
  AcquireSRWLockExclusive(&sheetLock);
}

void UnlockSheetImage() {
  ReleaseSRWLockExclusive(&sheetLock);
}

SheetImageLock::SheetImageLock() {
  LockSheetImage();
}

SheetImageLock::~SheetImageLock() {
  UnlockSheetImage();
}
