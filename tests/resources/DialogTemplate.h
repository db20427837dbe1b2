#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/Language.h"

// One control of a dialog template as the resource holds it. Texts are in UTF-8 and, as the
// resource holds them, in UTF-16; a class or text given as a number reads "#<number>" (and ""
// in UTF-16), with the standard class numbers turned into their names ("Button", "Edit", ...).
struct DialogTemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className;
  std::string text;
  std::wstring wideText;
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
  std::wstring wideCaption;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charSet = 0;
  std::string face;
  std::vector<DialogTemplateItem> items;
};

// Reads the template `id` of `module` in `language`, asked for by language rather than left to
// the loader; 1 on success, 0 if it is missing or malformed.
int ReadDialogTemplate(HMODULE module, int id, Language language, DialogTemplate* out);

// The template's bytes, as the dialog functions take them; null when missing.
const DLGTEMPLATE* FindDialogTemplate(HMODULE module, int id, Language language);
