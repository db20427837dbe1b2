#pragma once
#include <windows.h>

#include "base/Language.h"
#include "base/TextIds.h"

// The program's texts (base/TextIds.h) in the language it speaks, from the string tables of its
// own module as UTF-8. Both languages are read once, on first use, and never change: the texts
// may be taken on any thread and kept for the life of the process.
class ProgramText {
 public:
  // The text of `id` in the language in use; "" for a number without a text.
  static const char* Get(UINT id);
  static const char* Of(Language language, UINT id);
  // Chosen at start, before any window or worker: Windows' display language until then.
  static void Use(Language language);
  static Language InUse();
};
