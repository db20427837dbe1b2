#include "UnicodeNames.h"

const char kUnicodeFolderName[] = "名前 ✿ Ünïcødé 文件夹 🎞";

const std::vector<UnicodeMovieName>& UnicodeMovieNames() {
  static const std::vector<UnicodeMovieName> names = {
      {"accents, a heart and Hangul", "café ♡ 한국.mp4", "bars320.mp4"},
      {"ligature, en dash and curly quotes", "Ærøskøbing – “quotes”.mp4", "bars320.mp4"},
      {"Hangul only", "한국어 영화.mp4", "bars320.mp4"},
      {"simplified Chinese and an emoji", "中文简体 🎬 test.mp4", "bars320.mp4"},
      {"the wave dash and a circled digit", "波ダッシュ〜と①.mp4", "bars320.mp4"},
      {"0x5C trail bytes in code page 932", "ソフト表示.avi", "bars352.avi"},
  };
  return names;
}

std::vector<std::string> UnicodeNamesInFolderOrder() {
  // As the folder's sorted list box orders them: case and accents aside ("Æ" as "AE"), kana
  // before kanji, Hangul last.
  return {"Ærøskøbing – “quotes”.mp4", "café ♡ 한국.mp4",     "ソフト表示.avi",
          "中文简体 🎬 test.mp4",       "波ダッシュ〜と①.mp4", "한국어 영화.mp4"};
}
