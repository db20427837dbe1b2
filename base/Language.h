#pragma once
#include <windows.h>

// The language the program speaks: Japanese on a Japanese Windows, English on every other.
enum class Language { kJapanese, kEnglish };

// What the settings file or the command line asks for; kSystem follows Windows' display language.
enum class LanguageChoice { kSystem, kJapanese, kEnglish };

// Windows' display language as one of the program's.
Language SystemLanguage();
Language Resolve(LanguageChoice choice);
// The resource language of the texts of `language`.
LANGID LanguageId(Language language);
