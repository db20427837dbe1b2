#include "base/ModuleFolder.h"

#include <windows.h>

#include "base/TextBuffer.h"

namespace {
// Room asked for the executable's path: MAX_PATH UTF-16 units in UTF-8.
constexpr int kModulePathRoom = 1000;
}  // namespace

bool GetModuleFolder(TextBuffer& folder) {
  folder.Reserve(kModulePathRoom);
  if (!folder.Chars())
    return false;
  // Filled into a copy so that a failure leaves the caller's text as it was. The program has no
  // long-path manifest, so its path stays within MAX_PATH and always fits.
  TextBuffer path(folder.Capacity());
  if (!path.Chars())
    return false;
  const DWORD length = GetModuleFileNameA(nullptr, path.Chars(), static_cast<DWORD>(path.Size()));
  if (length == 0)
    return false;
  path.CutToFolder();
  folder.Assign(path.Chars());
  return true;
}
