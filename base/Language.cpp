/*
 * Maps Windows' display language or an explicit choice to one of the two program languages, and
 * that to a resource LANGID.
 */
#include "base/Language.h"

Language SystemLanguage() {
  // Only the primary language is compared, so the sublanguage makes no difference.
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}

Language Resolve(LanguageChoice choice) {
  switch (choice) {
    case LanguageChoice::kJapanese:
      return Language::kJapanese;
    case LanguageChoice::kEnglish:
      return Language::kEnglish;
    case LanguageChoice::kSystem:
      break;
  }
  return SystemLanguage();
}

LANGID LanguageId(Language language) {
  return language == Language::kJapanese ? MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)
                                         : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}
