#include "base/Utf8Path.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The test program runs in code page 932 (its main refuses to run otherwise), so plain literals
// are the paths the program holds and u8 literals what the libraries are given.
TEST(Utf8PathTest, GivesTheUtf8OfACodePage932Path) {
  struct Case {
    const char* label;
    const char* path;
    const char* utf8;
  };
  const Case cases[] = {
      {"ASCII stays as it is", "C:\\movies\\clip 1.avi", "C:\\movies\\clip 1.avi"},
      {"empty", "", ""},
      {"kanji and kana", "Z:\\動画\\運動会.mp4", u8"Z:\\動画\\運動会.mp4"},
      // ソ and 表 end in the byte of a backslash, which must not split them.
      {"trail byte 0x5C", "Z:\\ソフト表\\予定.mkv", u8"Z:\\ソフト表\\予定.mkv"},
      {"half-width katakana", "ｶﾒﾗ.ts", u8"ｶﾒﾗ.ts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<char> utf8 = {'o', 'l', 'd'};
    ASSERT_TRUE(ToUtf8Path(c.path, utf8));
    ASSERT_FALSE(utf8.empty());
    EXPECT_EQ('\0', utf8.back());
    EXPECT_EQ(std::string(c.utf8), std::string(utf8.data(), utf8.size() - 1));
  }
}

TEST(Utf8PathTest, FailsWithoutAPath) {
  std::vector<char> utf8;
  EXPECT_FALSE(ToUtf8Path(nullptr, utf8));
}

}  // namespace
