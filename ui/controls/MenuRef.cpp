#include "ui/controls/MenuRef.h"

MenuRef::~MenuRef() {
  Release();
}

void MenuRef::Attach(HMENU target) {
  // A menu this holder owned would otherwise be lost.
  Release();
  menu = target;
  owned = 0;
}

void MenuRef::Release() {
  if (menu && owned) {
    DestroyMenu(menu);
    menu = nullptr;
  }
}

DWORD MenuRef::CheckItem(UINT item, int byPosition, int mark) {
  const UINT flags =
      (byPosition ? MF_BYPOSITION : MF_BYCOMMAND) | (mark ? MF_CHECKED : MF_UNCHECKED);
  return CheckMenuItem(menu, item, flags);
}
