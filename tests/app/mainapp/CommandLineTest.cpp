#include "app/CommandLine.h"

#include <string>

#include "gtest/gtest.h"

namespace {

struct ArgumentsCase {
  const char* label;
  const char* commandLine;
  // Compared byte for byte, so quotes and trailing blanks have to survive: "Pindarel.exe \t  a
  // b.avi " loses its name and the blanks behind it and gives "a b.avi ", final blank included.
  const char* arguments;
};

// "動画" is 0x93 0xAE 0x89 0xE6; "ソ" is 0x83 0x5C, whose second byte is a backslash.
const ArgumentsCase kCases[] = {
    {"quoted name, quoted path", "\"C:\\a b\\Pindarel.exe\" \"C:\\x y\\m.avi\"",
     "\"C:\\x y\\m.avi\""},
    {"quoted name, Japanese path", "\"C:\\Pindarel.exe\" 動画.avi", "動画.avi"},
    {"unquoted name through a Japanese folder", "C:\\動画\\Pindarel.exe m.avi", "m.avi"},
    {"unquoted name, Japanese path", "Pindarel.exe 動画.avi", "動画.avi"},
    {"trail byte 0x5C in the quoted name", "\"C:\\ソ\\P.exe\" a.avi", "a.avi"},
    {"blanks and tabs after the name", "Pindarel.exe \t  a b.avi ", "a b.avi "},
    {"no arguments", "\"C:\\Pindarel.exe\"", ""},
    {"name only, unquoted", "Pindarel.exe", ""},
    {"unterminated quote", "\"C:\\Pindarel.exe a.avi", ""},
    {"empty line", "", ""},
};

TEST(CommandLineTest, ArgumentsFollowTheProgramNameAndItsBlanks) {
  for (const ArgumentsCase& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(std::string(c.arguments), ArgumentsOf(c.commandLine));
  }
  // A null line gives an empty string, not null, the same result as a line without arguments.
  EXPECT_STREQ("", ArgumentsOf(nullptr));
}

}  // namespace
