#pragma once
#include <windows.h>

// Owns a menu that no window destroys for us (one made with CreatePopupMenu or loaded and
// never set on a window) and destroys it. Release is safe to call again.
class OwnedMenu {
 public:
  OwnedMenu() = default;
  ~OwnedMenu();
  OwnedMenu(const OwnedMenu&) = delete;
  OwnedMenu& operator=(const OwnedMenu&) = delete;

  // Takes `target` over, destroying the menu owned before.
  void Reset(HMENU target);
  void Release();

  HMENU Handle() const { return menu_; }

 private:
  HMENU menu_ = nullptr;
};
