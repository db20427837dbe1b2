#include "ui/controls/OwnedMenu.h"

OwnedMenu::~OwnedMenu() {
  Release();
}

void OwnedMenu::Reset(HMENU target) {
  if (target == menu)
    return;
  Release();
  menu = target;
}

void OwnedMenu::Release() {
  if (menu) {
    DestroyMenu(menu);
    menu = nullptr;
  }
}
