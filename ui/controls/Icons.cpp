#include "ui/controls/Icons.h"

HICON LoadIconImage(int resourceNumber, int size) {
  // Shared, so that icons set on windows that come and go are never leaked: the system keeps
  // one per resource and size and frees it with the module.
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceNumber),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}
