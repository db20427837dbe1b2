#pragma once
#include <windows.h>

#include "ui/window/ChildControl.h"

class TextBuffer;

// A list box control made by this program.
class ListBoxCtl : public ChildControl {
 public:
  ListBoxCtl() = default;

  // bounds holds x, y, width, height (in left, top, right, bottom). True if made.
  bool Create(DWORD exStyle, DWORD style, const RECT& bounds, HWND parent, int id);
  // Index of the new entry, or LB_ERR / LB_ERRSPACE.
  LRESULT AddString(const char* text);
  LRESULT GetTextLength(int index);
  // Grows text to fit the entry first. Length, or LB_ERR.
  LRESULT GetText(int index, TextBuffer& text);
};
