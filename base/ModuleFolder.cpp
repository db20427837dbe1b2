#include "base/ModuleFolder.h"

#include <windows.h>

#include "base/TextBuffer.h"

namespace {
// Room asked for the executable's path; the buffer class makes it 511.
constexpr int kModulePathRoom = 500;
}  // namespace

int GetModuleFolder(TextBuffer& folder) {
  folder.Reserve(kModulePathRoom);
  if (!folder.Chars())
    return 0;
  // Filled into a copy so that a failure leaves the caller's text as it was. The program has no
  // long-path manifest, so its path stays within MAX_PATH and always fits.
  TextBuffer path(folder.Capacity());
  if (!path.Chars())
    return 0;
  const DWORD length = GetModuleFileNameA(nullptr, path.Chars(), static_cast<DWORD>(path.Size()));
  if (length == 0)
    return 0;
  path.CutToFolder();
  folder.Assign(path.Chars());
  return 1;
}
