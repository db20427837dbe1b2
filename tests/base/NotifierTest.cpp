#include "base/Notifier.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/StreamsToFiles.h"

namespace {

// The process's standard output and error go to files of the test's own while a case runs, so
// that what an unattended run writes can be read back; the old handles come back afterwards.
class NotifierTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(streams_.Ready()); }

  std::string Output() const { return streams_.Output(); }
  std::string Errors() const { return streams_.Errors(); }

 private:
  StreamsToFiles streams_;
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
