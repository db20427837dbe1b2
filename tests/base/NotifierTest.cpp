#include "base/Notifier.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFolder.h"

namespace {

// The process's standard output and error go to files of the test's own while a case runs, so
// that what an unattended run writes can be read back; the old handles come back afterwards.
class NotifierTest : public testing::Test {
 protected:
  void SetUp() override {
    oldOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
    oldError_ = GetStdHandle(STD_ERROR_HANDLE);
    output_ = Create("output.txt");
    error_ = Create("error.txt");
    ASSERT_NE(INVALID_HANDLE_VALUE, output_);
    ASSERT_NE(INVALID_HANDLE_VALUE, error_);
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
    SetStdHandle(STD_ERROR_HANDLE, error_);
  }

  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, oldOutput_);
    SetStdHandle(STD_ERROR_HANDLE, oldError_);
    if (output_ != INVALID_HANDLE_VALUE)
      CloseHandle(output_);
    if (error_ != INVALID_HANDLE_VALUE)
      CloseHandle(error_);
  }

  std::string Output() const { return Read("output.txt"); }
  std::string Errors() const { return Read("error.txt"); }

 private:
  // Read beside the handle that still writes to the file.
  std::string Read(const char* name) const {
    HANDLE file =
        CreateFileA(folder_.PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return "<cannot be read>";
    std::string bytes;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
      bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
  }

  HANDLE Create(const char* name) const {
    return CreateFileA(folder_.PathOf(name).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  TestFolder folder_{"notifier"};
  HANDLE oldOutput_ = nullptr;
  HANDLE oldError_ = nullptr;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE error_ = INVALID_HANDLE_VALUE;
};

// "動画ファイルを開けません" and "読めません" in code page 932; ソ and 表 end in the byte '\\'.
const char kCannotOpen[] = "動画ファイルを開けません";
const char kTwoLines[] = "ソフト表を保存できません\n読めません";

struct WarnCase {
  const char* label;
  const char* text;
  const char* subject;
  const char* line;  // on the error stream, unattended
};

const WarnCase kWarnCases[] = {
    {"no subject", kCannotOpen, nullptr, "動画ファイルを開けません\r\n"},
    {"empty subject", kCannotOpen, "", "動画ファイルを開けません\r\n"},
    {"subject", kCannotOpen, "C:\\動画\\ソフト.avi",
     "C:\\動画\\ソフト.avi: 動画ファイルを開けません\r\n"},
    {"line breaks", kTwoLines, "a.avi", "a.avi: ソフト表を保存できません 読めません\r\n"},
    {"line breaks only", "\n\n", nullptr, "  \r\n"},
};

// A person at the screen gets the standard warning box with the text as it is (no subject),
// and nothing goes to the streams.
TEST_F(NotifierTest, AttendedWarningsAreBoxesAndPrintWritesNothing) {
  const Notifier notifier;
  EXPECT_FALSE(notifier.Unattended());
  for (const WarnCase& row : kWarnCases) {
    SCOPED_TRACE(row.label);
    MessageBoxAnswerer answerer(IDOK);
    EXPECT_EQ(IDOK, notifier.Warn(row.text, row.subject));
    const std::vector<MessageBoxSeen> seen = answerer.Stop();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(row.text, seen[0].text);
    EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), seen[0].icon);
  }
  notifier.Print("C:\\sheet.jpg");
  EXPECT_EQ("", Output());
  EXPECT_EQ("", Errors());
}

// Unattended, nothing waits for a click: each warning is one line on the error stream, and
// printed lines go to standard output.
TEST_F(NotifierTest, UnattendedWarningsAreOneLineEachOnTheErrorStream) {
  Notifier notifier;
  notifier.UseStandardStreams();
  EXPECT_TRUE(notifier.Unattended());
  std::string expected;
  MessageBoxAnswerer answerer(IDCANCEL);
  for (const WarnCase& row : kWarnCases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(IDOK, notifier.Warn(row.text, row.subject));
    expected += row.line;
    EXPECT_EQ(expected, Errors());
  }
  EXPECT_TRUE(answerer.Stop().empty());
  EXPECT_EQ("", Output());
  notifier.Print("C:\\ソフト表\\a.jpg");
  notifier.Print("b.jpg");
  EXPECT_EQ("C:\\ソフト表\\a.jpg\r\nb.jpg\r\n", Output());
  EXPECT_EQ(expected, Errors());
}

}  // namespace
