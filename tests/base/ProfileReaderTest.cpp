#include <windows.h>

#include <cstring>
#include <string>

#include "base/ProfileReader.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

namespace {

const char kLongValue[] =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
    "89";  // 90 bytes

// "動画フォルダ" in code page 932.
const char kFolder932[] = "\x93\xAE\x89\xE6\x83t\x83H\x83\x8B\x83_";

class ProfileReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // "動画フォルダ" as a value, in code page 932 as the file holds it; an "other" section with a
    // key of the same name.
    ASSERT_TRUE(folder.WriteFile(
        "Pindarel.ini", "[set]\r\nwinx=120\r\nwiny=-5\r\nDir_ExtName=avi;wmv\r\nFolder=" +
                            std::string(kFolder932) + "\r\nLong=" + std::string(kLongValue) +
                            "\r\n"
                            "[other]\r\n"
                            "winx=7\r\n"));
    reader.SetFile(folder.PathOf("Pindarel.ini").c_str());
    reader.SetSection("set");
  }

  TestFolder folder{"profile"};
  ProfileReader reader;
};

TEST_F(ProfileReaderTest, GetIntReadsNumbersOrGivesTheDefault) {
  EXPECT_EQ(120, reader.GetInt("winx", -1));
  EXPECT_EQ(-5, reader.GetInt("winy", -1));
  EXPECT_EQ(-1, reader.GetInt("missing", -1));
  EXPECT_EQ(80, reader.GetInt("missing", 80));
  // Both sections hold winx, so 7 instead of 120 shows that the lookup follows the section set
  // last, while the file stays the same.
  reader.SetSection("other");
  EXPECT_EQ(7, reader.GetInt("winx", -1));
}

TEST_F(ProfileReaderTest, GetStringReadsTextsOrGivesTheDefault) {
  TextBuffer value(511);
  // The result is the text's length without the NUL: avi;wmv has 7 bytes.
  EXPECT_EQ(7u, reader.GetString("Dir_ExtName", value, "x"));
  EXPECT_STREQ("avi;wmv", value.Chars());
  reader.GetString("Folder", value, "");
  EXPECT_STREQ("動画フォルダ", value.Chars());
  reader.GetString("missing", value, "avi;wmv;asf;mpg;mpeg");
  EXPECT_STREQ("avi;wmv;asf;mpg;mpeg", value.Chars());
}

TEST_F(ProfileReaderTest, LongValueIsCutToTheBuffer) {
  TextBuffer value;  // capacity 63, Size() 64
  ASSERT_EQ(64, value.Size());
  // Of the 90 bytes, 63 and a NUL fill the 64-byte array. The read cuts the value and does not
  // grow the buffer.
  EXPECT_EQ(63u, reader.GetString("Long", value, ""));
  EXPECT_EQ(std::string(kLongValue, 63), value.Chars());
  EXPECT_EQ(63, value.Capacity());
}

TEST_F(ProfileReaderTest, MissingFileGivesDefaults) {
  ProfileReader missing;
  missing.SetFile(folder.PathOf("none.ini").c_str());
  missing.SetSection("set");
  EXPECT_EQ(-1, missing.GetInt("winx", -1));
  TextBuffer value;
  missing.GetString("Dir_ExtName", value, "avi");
  EXPECT_STREQ("avi", value.Chars());
}

TEST_F(ProfileReaderTest, KeepsLongPathsAndSections) {
  // A folder name that makes the path longer than the default capacity of 63.
  TestFolder deep("profile_folder_with_a_rather_long_name_to_pass_sixty_three_bytes");
  ASSERT_TRUE(deep.WriteFile("Pindarel.ini", "[a_section_name]\r\nkey=9\r\n"));
  ProfileReader distant;
  distant.SetFile(deep.PathOf("Pindarel.ini").c_str());
  distant.SetSection("a_section_name");
  // Checked before the read, so that a cut path shows up as such and not just as the default -1.
  EXPECT_EQ(deep.PathOf("Pindarel.ini"), distant.filePath.Chars());
  EXPECT_EQ(9, distant.GetInt("key", -1));
}

// One file, one key: what the reader gives, and what Wine's own ANSI calls give for the same
// file where it is plain ASCII (they read the file's bytes in the process's code page).
struct ReadCase {
  const char* label;
  const char* file;
  const char* key;
  const char* text;  // GetString with the fallback "fb"
  int number;        // GetInt with the fallback 77
};

const ReadCase kReadCases[] = {
    {"blanks around key and value", "[set]\r\n  \tKey \t=  two words \t\r\n", "key", "two words",
     0},
    {"names in any ASCII case", "[SeT]\r\nWINX=5\r\n", "winx", "5", 5},
    {"LF alone ends lines", "[set]\na=1\nb=2\n", "b", "2", 2},
    {"no line end at the end", "[set]\r\nb=3", "b", "3", 3},
    {"first of two keys wins", "[set]\r\nb=1\r\nB=2\r\n", "b", "1", 1},
    {"only the first section of the name", "[set]\r\na=1\r\n[x]\r\n[set]\r\nb=2\r\n", "b", "fb",
     77},
    {"keys before any section belong to none", "b=1\r\n[set]\r\n", "b", "fb", 77},
    {"a line without = is no key", "[set]\r\nb\r\n", "b", "fb", 77},
    {"empty value", "[set]\r\nb=\r\n", "b", "", 77},
    {"double quotes come off", "[set]\r\nb=\" 12 \"\r\n", "b", " 12 ", 12},
    {"single quotes come off", "[set]\r\nb='-3'\r\n", "b", "-3", -3},
    {"quotes that do not match stay", "[set]\r\nb=\"4'\r\n", "b", "\"4'", 0},
    {"a lone quote stays", "[set]\r\nb=\"\r\n", "b", "\"", 0},
    {"two quotes are empty", "[set]\r\nb=\"\"\r\n", "b", "", 77},
    {"quotes inside stay", "[set]\r\nb=a\"b\"\r\n", "b", "a\"b\"", 0},
    {"= inside the value", "[set]\r\nb=x=1;y\r\n", "b", "x=1;y", 0},
    {"hexadecimal", "[set]\r\nb=0x1F\r\n", "b", "0x1F", 31},
    {"octal", "[set]\r\nb=0o17\r\n", "b", "0o17", 15},
    {"binary", "[set]\r\nb=0b101\r\n", "b", "0b101", 5},
    {"negative hexadecimal", "[set]\r\nb=-0x10\r\n", "b", "-0x10", -16},
    {"capital X is no prefix", "[set]\r\nb=0X1F\r\n", "b", "0X1F", 0},
    {"a prefix without digits", "[set]\r\nb=0x\r\n", "b", "0x", 0},
    {"leading zero is decimal", "[set]\r\nb=010\r\n", "b", "010", 10},
    {"plus sign", "[set]\r\nb=+7\r\n", "b", "+7", 7},
    {"digits up to a letter", "[set]\r\nb=12abc\r\n", "b", "12abc", 12},
    {"letters alone", "[set]\r\nb=abc\r\n", "b", "abc", 0},
    {"32-bit wrap", "[set]\r\nb=4294967297\r\n", "b", "4294967297", 1},
    {"2^32 - 1", "[set]\r\nb=4294967295\r\n", "b", "4294967295", -1},
    // Only the first 29 characters are read as a number: 30 digits give 29 of them.
    {"29 characters of a number", "[set]\r\nb=000000000000000000000000000123\r\n", "b",
     "000000000000000000000000000123", 12},
};

TEST(ProfileReaderRules, ReadAsWindowsReads) {
  TestFolder folder("profile_rules");
  for (const ReadCase& row : kReadCases) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(folder.WriteFile("a.ini", row.file));
    const std::string path = folder.PathOf("a.ini");
    ProfileReader reader;
    reader.SetFile(path.c_str());
    reader.SetSection("set");
    TextBuffer value;
    const DWORD length = reader.GetString(row.key, value, "fb");
    EXPECT_EQ(row.text, std::string(value.Chars()));
    EXPECT_EQ(std::strlen(row.text), length);
    EXPECT_EQ(row.number, reader.GetInt(row.key, 77));

    char windows[64] = "";
    GetPrivateProfileStringA("set", row.key, "fb", windows, sizeof(windows), path.c_str());
    EXPECT_STREQ(windows, value.Chars()) << "Wine's GetPrivateProfileStringA";
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("set", row.key, 77, path.c_str())),
              reader.GetInt(row.key, 77))
        << "Wine's GetPrivateProfileIntA";
  }
}

// Code page 932 bytes, as every earlier version wrote them, come out as UTF-8. ソ and 表 end in
// the byte "\\" there, and "]" can end a character too.
TEST(ProfileReaderRules, CodePage932BecomesUtf8) {
  struct Case {
    const char* label;
    std::string file;
    const char* section;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"a path with trail-byte backslashes", "[set]\r\nInFile=C:\\\x83\\\x83t\x83g\\\x95\\.avi\r\n",
       "set", "InFile", "C:\\ソフト\\表.avi"},
      {"a full-width semicolon", "[set]\r\nDir_ExtName=avi\x81Gwmv\r\n", "set", "Dir_ExtName",
       "avi；wmv"},
      {"the full-width tilde", "[set]\r\nOutDir=A\x81`B\r\n", "set", "OutDir", "A～B"},
      // "ポ" is 0x83 0x7C, "ン" 0x83 0x93, and "]" (0x5D) ends "ゾ" (0x83 0x5D).
      {"a section name ending in a trail byte ]", "[\x83]]\r\nb=\x83|\x83\x93\r\n", "ゾ", "b",
       "ポン"},
      {"the value's quotes come off", "[set]\r\nb=\"\x93\xFA\"\r\n", "set", "b", "日"},
      // Notepad's UTF-8 keeps its byte order mark; such a file is read as UTF-8.
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBF[set]\r\nb=한국 🎬\r\n", "set", "b", "한국 🎬"},
  };
  TestFolder folder("profile_932");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(folder.WriteFile("a.ini", row.file));
    ProfileReader reader;
    reader.SetFile(folder.PathOf("a.ini").c_str());
    reader.SetSection(row.section);
    TextBuffer value(511);
    EXPECT_EQ(std::strlen(row.text), reader.GetString(row.key, value, "fb"));
    EXPECT_STREQ(row.text, value.Chars());
  }
}

TEST(ProfileReaderRules, GetBytesGivesTheFilesOwnBytes) {
  TestFolder folder("profile_bytes");
  ASSERT_TRUE(folder.WriteFile("a.ini",
                               "[set]\r\nInFile=C:\\??.avi\r\nInFileUtf8= \"C:\\한국.avi\" \r\n"
                               "Folder=\x93\xAE\x89\xE6\r\n"));
  ProfileReader reader;
  reader.SetFile(folder.PathOf("a.ini").c_str());
  reader.SetSection("set");
  TextBuffer value(511);
  EXPECT_EQ(13u, reader.GetBytes("inFileUTF8", value, "fb"));
  EXPECT_STREQ("C:\\한국.avi", value.Chars());
  EXPECT_EQ(4u, reader.GetBytes("Folder", value, "fb"));
  EXPECT_STREQ("\x93\xAE\x89\xE6", value.Chars());
  EXPECT_EQ(2u, reader.GetBytes("missing", value, "fb"));
  EXPECT_STREQ("fb", value.Chars());
}

// A value longer than the buffer is cut after a whole character, never inside one.
TEST(ProfileReaderRules, LongValuesAreCutAfterAWholeCharacter) {
  std::string days932;  // 30 x "日": 60 bytes in the file, 90 as UTF-8
  std::string days;
  for (int i = 0; i < 30; ++i) {
    days932 += "\x93\xFA";
    days += "日";
  }
  struct Case {
    const char* label;
    std::string value;
    std::string kept;  // into a buffer of 63 bytes
  };
  const Case cases[] = {
      {"cut falls between characters", days932, days.substr(0, 63)},
      {"cut falls inside a character", "a" + days932, "a" + days.substr(0, 60)},
  };
  TestFolder folder("profile_cut");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(folder.WriteFile("a.ini", "[set]\r\nb=" + row.value + "\r\n"));
    ProfileReader reader;
    reader.SetFile(folder.PathOf("a.ini").c_str());
    reader.SetSection("set");
    TextBuffer value;
    ASSERT_EQ(63, value.Capacity());
    EXPECT_EQ(row.kept.size(), reader.GetString("b", value, ""));
    EXPECT_EQ(row.kept, value.Chars());
    EXPECT_EQ(63, value.Capacity());
  }

  // 20 emoji after a byte of ASCII in a UTF-8 file: 81 bytes, cut to 1 + 15 x 4 = 61.
  std::string emoji;
  for (int i = 0; i < 20; ++i)
    emoji += "🎬";
  ASSERT_TRUE(folder.WriteFile("a.ini", "\xEF\xBB\xBF[set]\r\nb=a" + emoji + "\r\n"));
  ProfileReader reader;
  reader.SetFile(folder.PathOf("a.ini").c_str());
  reader.SetSection("set");
  TextBuffer value;
  EXPECT_EQ(61u, reader.GetString("b", value, ""));
  EXPECT_EQ("a" + emoji.substr(0, 60), value.Chars());
  EXPECT_EQ(61u, reader.GetBytes("b", value, ""));
}

}  // namespace
