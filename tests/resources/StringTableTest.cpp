// The string tables of both languages, read as the program reads them.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Language.h"
#include "base/ProgramText.h"
#include "gtest/gtest.h"

namespace {

// The printf conversions of a text in order ("%d", "%s", "%5.2f", ...), "%%" left out: what the
// caller's arguments must match.
std::vector<std::string> Conversions(const char* text) {
  std::vector<std::string> found;
  for (const char* at = std::strchr(text, '%'); at; at = std::strchr(at, '%')) {
    if (at[1] == '%') {
      at += 2;
      continue;
    }
    const char* end = at + 1;
    end += std::strspn(end, "-+ #0");
    end += std::strspn(end, "0123456789*");
    if (*end == '.') {
      ++end;
      end += std::strspn(end, "0123456789*");
    }
    end += std::strspn(end, "hlLqjzt");
    if (*end)
      ++end;
    found.emplace_back(at, end);
    at = end;
  }
  return found;
}

TEST(StringTables, EveryTextIsInBothLanguages) {
  int texts = 0;
  for (UINT id = IDS_FIRST; id <= IDS_LAST; ++id) {
    SCOPED_TRACE(id);
    const std::string japanese = ProgramText::Of(Language::kJapanese, id);
    const std::string english = ProgramText::Of(Language::kEnglish, id);
    EXPECT_EQ(japanese.empty(), english.empty()) << japanese << " / " << english;
    texts += !japanese.empty();
  }
  // Both ends of the range hold a text, so a table read short or shifted shows.
  EXPECT_STRNE("", ProgramText::Of(Language::kJapanese, IDS_FIRST));
  EXPECT_STRNE("", ProgramText::Of(Language::kEnglish, IDS_LAST));
  EXPECT_GT(texts, 0);
}

// A translation that dropped, added or reordered a conversion would read the caller's
// arguments wrongly: a garbled title or a crash.
TEST(StringTables, BothLanguagesTakeTheSameConversionsInTheSameOrder) {
  for (UINT id = IDS_FIRST; id <= IDS_LAST; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Conversions(ProgramText::Of(Language::kJapanese, id)),
              Conversions(ProgramText::Of(Language::kEnglish, id)));
  }
  // The titles the preview formats with a size and a name.
  const std::vector<std::string> sizeAndName = {"%d", "%d", "%s"};
  EXPECT_EQ(sizeAndName, Conversions(ProgramText::Of(Language::kEnglish, IDS_FILLING_TITLE)));
  EXPECT_EQ(sizeAndName, Conversions(ProgramText::Of(Language::kEnglish, IDS_SAVED_TITLE)));
}

// The reader above, on conversions with flags, widths and lengths beside a "%%".
TEST(StringTables, ConversionsAreFoundWithTheirFlagsAndWidths) {
  EXPECT_EQ((std::vector<std::string>{"%d", "%-5.2f", "%ls", "%03lu"}),
            Conversions("a %d b %-5.2f c %ls 100%% %03lu"));
  EXPECT_TRUE(Conversions("no conversion, 100%%").empty());
}

// A few texts exactly as the program has always shown them, written out here so that a changed
// text fails; and their English twins.
TEST(StringTables, KnownTextsReadExactly) {
  struct Row {
    UINT id;
    const char* japanese;
    const char* english;
  };
  const Row rows[] = {
      {IDS_NO_VIDEO, "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません", "No video data can be read"},
      {IDS_UNSUPPORTED_FORMAT, "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです", "Unsupported format"},
      {IDS_FORBIDDEN_CHARS, "\\ / : , ; * ? \" < > |\nはファイル名に使用できません",
       "\\ / : , ; * ? \" < > |\ncannot be used in a file name"},
      {IDS_FORBIDDEN_CHARS_CAPTION, "ファイル名エラー", "File name error"},
      {IDS_FILLING_TITLE, "出力中...[%dx%d] %s", "Making...[%dx%d] %s"},
      {IDS_SAVED_TITLE, "出力完了 [%dx%d] %s", "Saved [%dx%d] %s"},
      {IDS_STARTING_TITLE, "DirectShow初期化中...", "Starting DirectShow..."},
      {IDS_HELP_FILE, "ReadMe.txt", "ReadMe-en.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_STREQ(row.japanese, ProgramText::Of(Language::kJapanese, row.id));
    EXPECT_STREQ(row.english, ProgramText::Of(Language::kEnglish, row.id));
  }
}

}  // namespace
