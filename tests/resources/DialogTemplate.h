#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One control of a dialog template as the resource holds it. Texts are converted to code
// page 932; a class or text given as a number reads "#<number>", with the standard class
// numbers turned into their names ("Button", "Edit", ...).
struct DialogTemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className;
  std::string text;
};

// A dialog template read straight from the executable's resources, plain or extended.
struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;
  std::string className;
  std::string caption;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charSet = 0;
  std::string face;
  std::vector<DialogTemplateItem> items;
};

// Reads dialog template `id` of `module`; 1 on success, 0 if it is missing or malformed.
int ReadDialogTemplate(HMODULE module, int id, DialogTemplate* out);
