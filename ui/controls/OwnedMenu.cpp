/*
 * Keeps one menu and destroys it when it is replaced, released or outlived.
 */
#include "ui/controls/OwnedMenu.h"

OwnedMenu::~OwnedMenu() {
  Release();
}

void OwnedMenu::Reset(HMENU target) {
  // Without this the menu being kept would be destroyed.
  if (target == menu_)
    return;
  Release();
  menu_ = target;
}

void OwnedMenu::Release() {
  if (menu_) {
    DestroyMenu(menu_);
    menu_ = nullptr;
  }
}
