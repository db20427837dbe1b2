#pragma once
#include <windows.h>

// Refers to a menu owned elsewhere (a window's menu, a submenu of a loaded one) and never
// destroys it.
class MenuRef {
 public:
  MenuRef() = default;
  MenuRef(const MenuRef&) = delete;
  MenuRef& operator=(const MenuRef&) = delete;

  // Refers to `target` from now on; the menu referred to before is left as it is.
  void Attach(HMENU target);
  // Any non-zero flag counts as set. The item's previous check state, or -1 if missing.
  DWORD CheckItem(UINT item, int byPosition, int mark);

  HMENU Handle() const { return menu_; }

 private:
  HMENU menu_ = nullptr;
};
