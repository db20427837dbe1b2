#include "ui/controls/Icons.h"

HICON LoadIconImage(int resourceNumber, int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceNumber),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}
