/*
 * Writes a small ini file into a test folder and reads it back through ProfileReader. The reader
 * is first given a file and a section, and its Get calls then look keys up there or fall back to
 * the caller's default. The fixture repeats this setup for each test, so a test may switch the
 * section without affecting the next.
 */
#include <windows.h>

#include <string>

#include "base/ProfileReader.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

namespace {

const char kLongValue[] =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
    "89";  // 90 bytes

class ProfileReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // "動画フォルダ" as a value; an "other" section with a key of the same name.
    ASSERT_TRUE(folder.WriteFile(
        "Pindarel.ini",
        "[set]\r\nwinx=120\r\nwiny=-5\r\nDir_ExtName=avi;wmv\r\nFolder=動画フォルダ\r\nLong=" +
            std::string(kLongValue) +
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

}  // namespace
