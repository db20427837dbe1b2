/*
 * Reads the texts of both languages from the module's string tables into vectors of UTF-8 and
 * hands out pointers into them. Get asks Of for the language held in an atomic, which starts as
 * the system's and changes through Use. The first valid request loads both tables, so Use only
 * redirects later calls and pointers already given out stay good.
 */
#include "base/ProgramText.h"

#include <atomic>
#include <string>
#include <vector>

#include "base/WideText.h"

namespace {

constexpr UINT kTextCount = IDS_LAST - IDS_FIRST + 1;
// A string table resource holds its texts in blocks of 16, each a length and UTF-16 units.
constexpr UINT kBlockSize = 16;

std::vector<std::string> LoadTable(Language language) {
  std::vector<std::string> texts(kTextCount);
  HMODULE module = GetModuleHandleW(nullptr);
  for (UINT block = IDS_FIRST / kBlockSize; block <= IDS_LAST / kBlockSize; ++block) {
    // Blocks are named from 1: text 35 lies in block 35 / 16 = 2, named 3, at index 3.
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block + 1),
                                  LanguageId(language));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const WCHAR* at = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    // A block that is not there leaves its texts empty.
    if (!at)
      continue;
    const WCHAR* end = at + SizeofResource(module, found) / sizeof(WCHAR);
    for (UINT index = 0; index < kBlockSize && at < end; ++index) {
      const UINT length = *at++;
      const UINT id = block * kBlockSize + index;
      if (length > static_cast<UINT>(end - at))
        break;
      if (id >= IDS_FIRST && id <= IDS_LAST)
        texts[id - IDS_FIRST] = Utf8FromWide(std::wstring(at, length).c_str());
      // Entries outside the range are stepped over too, as the next one is found only by length.
      at += length;
    }
  }
  return texts;
}

struct Tables {
  std::vector<std::string> japanese = LoadTable(Language::kJapanese);
  std::vector<std::string> english = LoadTable(Language::kEnglish);
};

const Tables& TheTables() {
  // A local static is built once, even when several threads ask first together.
  static const Tables tables;
  return tables;
}

std::atomic<int>& LanguageInUse() {
  static std::atomic<int> language{static_cast<int>(SystemLanguage())};
  return language;
}

}  // namespace

const char* ProgramText::Of(Language language, UINT id) {
  if (id < IDS_FIRST || id > IDS_LAST)
    return "";
  const Tables& tables = TheTables();
  const std::vector<std::string>& table =
      language == Language::kJapanese ? tables.japanese : tables.english;
  return table[id - IDS_FIRST].c_str();
}

const char* ProgramText::Get(UINT id) {
  return Of(InUse(), id);
}

void ProgramText::Use(Language language) {
  LanguageInUse().store(static_cast<int>(language));
}

Language ProgramText::InUse() {
  return static_cast<Language>(LanguageInUse().load());
}
