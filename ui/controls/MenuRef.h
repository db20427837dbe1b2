#pragma once
#include <windows.h>

// Refers to a menu; destroys it only when it owns it. Release is safe to call again.
class MenuRef {
 public:
  MenuRef() = default;
  ~MenuRef();
  MenuRef(const MenuRef&) = delete;
  MenuRef& operator=(const MenuRef&) = delete;

  // Refers to `target` without owning it.
  void Attach(HMENU target);
  void Release();
  // Any non-zero flag counts as set. The item's previous check state, or -1 if missing.
  DWORD CheckItem(UINT item, int byPosition, int mark);

  HMENU menu = nullptr;
  int owned = 0;
};
