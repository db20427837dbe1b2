/*
 * Sets check marks in a menu that is borrowed, so nothing here destroys it.
 */
#include "ui/controls/MenuRef.h"

void MenuRef::Attach(HMENU target) {
  menu_ = target;
}

DWORD MenuRef::CheckItem(UINT item, int byPosition, int mark) {
  const UINT flags =
      (byPosition ? MF_BYPOSITION : MF_BYCOMMAND) | (mark ? MF_CHECKED : MF_UNCHECKED);
  return CheckMenuItem(menu_, item, flags);
}
