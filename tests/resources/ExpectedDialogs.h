#pragma once

#include <windows.h>

#include <cstddef>

// What each dialog template must hold: the controls in template order (which is the tab order),
// with the styles written in the template, the texts in UTF-8 and the rectangles in
// dialog units.
struct ExpectedControl {
  int id;
  const char* className;
  DWORD style;       // WS_CHILD | WS_VISIBLE included, as the template holds it
  const char* text;  // "#102" for a text given as a resource number
  short x, y, cx, cy;
};

struct ExpectedDialog {
  const char* label;
  int id;
  bool extended;
  DWORD style;
  DWORD exStyle;
  const char* caption;
  const char* menu;  // "#104", or "" without a menu
  short cx, cy;
  int defaultButton;
  const ExpectedControl* controls;
  size_t controlCount;
};

// The face every dialog asks for: "ＭＳ Ｐゴシック".
extern const char kDialogFace[];
constexpr WORD kDialogPointSize = 9;

extern const ExpectedDialog kExpectedDialogs[];
extern const size_t kExpectedDialogCount;

// The row of `dialogId` in kExpectedDialogs, or nullptr.
const ExpectedDialog* FindExpectedDialog(int dialogId);
