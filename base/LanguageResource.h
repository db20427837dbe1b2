#pragma once
#include <windows.h>

// The program module's dialogs and menus in the language ProgramText uses, asked for by
// language rather than left to the loader's choice, which follows Windows' display language and
// knows nothing of the settings or /lang. Falls back to the Japanese one, then to any.
class LanguageResource {
 public:
  // Null when the module has no such dialog.
  static const DLGTEMPLATE* Dialog(int id);
  // A new menu for the caller to own; null when there is none.
  static HMENU LoadMenuOf(int id);
};
