/*
 * Checks how a command line becomes options, in two stages: ArgumentsOf steps past the program
 * name, and ParseArguments reads the leading switches and takes what is left as the movie path.
 * The tables pair an input with the values expected from it, and SCOPED_TRACE names the row in a
 * failure. Parsed makes one ParseArguments call and keeps the verdict beside the options, the
 * offending switch and the message, so the tests only compare. Some literals hold double-byte
 * Japanese text, where a trail byte can equal a backslash.
 */
#include "app/CommandLine.h"

#include <string>
#include <utility>

#include "gtest/gtest.h"

namespace {

struct ArgumentsCase {
  const char* label;
  const char* commandLine;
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

// A quoted name ends at its closing quote and an unquoted one at the first blank; blanks and tabs
// after it are skipped. When the closing quote is absent the name takes in the whole line, so
// a.avi in that row is not an argument.
TEST(CommandLineTest, ArgumentsFollowTheProgramNameAndItsBlanks) {
  for (const ArgumentsCase& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(std::string(c.arguments), ArgumentsOf(c.commandLine));
  }
  // EXPECT_STREQ tells null from empty, so a null command line has to yield an empty string, not a
  // null pointer.
  EXPECT_STREQ("", ArgumentsOf(nullptr));
}

}  // namespace

namespace {

// One parse of `arguments`, kept with all it gave.
struct Parsed {
  explicit Parsed(const char* arguments)
      : accepted(ParseArguments(arguments, options, problem, message)) {}
  CommandLineOptions options;
  TextBuffer problem;
  const char* message = nullptr;
  // Has to stay the last member: members are initialized in declaration order, and the
  // ParseArguments call that sets this one writes into the three above. Declared first, it would
  // have the call fill unconstructed members, and the nullptr initializer would then wipe the
  // message.
  bool accepted;
};

struct SwitchCase {
  const char* label;
  const char* arguments;
  // True in the rows that lead with a switch: /bmp or /out: starts an unattended run just as /run
  // does.
  bool unattended;
  const char* outputFolder;
  const char* imageName;
  ImageTypeSwitch imageType;
  bool overwrite;
  const char* moviePath;
  // The sheet options; off in the rows that leave them out.
  bool stampTimes = false;
  bool headerBand = false;
  bool skipBlank = false;
};

// Quotes shield blanks and are dropped from a switch's value, so /out:"C:\my sheets" gives C:\my
// sheets, yet the movie path keeps its own quotes. Switches end at the first word that is not one:
// /run a b.avi /bmp has the path a b.avi /bmp and leaves the image type at kFromSettings.
const SwitchCase kSwitchCases[] = {
    {"no switch: the design's one path", "\"C:\\a b\\m.avi\"", false, "", "",
     ImageTypeSwitch::kFromSettings, false, "\"C:\\a b\\m.avi\""},
    {"run alone", "/run", true, "", "", ImageTypeSwitch::kFromSettings, false, ""},
    {"every switch, any case", "/RUN /Out:C:\\o /name:n /BMP /overwrite m.avi", true, "C:\\o", "n",
     ImageTypeSwitch::kBmp, true, "m.avi"},
    {"jpeg and its short name; the last type wins", "/bmp /jpg C:\\m.avi", true, "", "",
     ImageTypeSwitch::kJpeg, false, "C:\\m.avi"},
    {"quoted value", "/out:\"C:\\my sheets\" \"C:\\x y\\m.avi\"", true, "C:\\my sheets", "",
     ImageTypeSwitch::kFromSettings, false, "\"C:\\x y\\m.avi\""},
    {"whole switch quoted", "\"/out:C:\\my sheets\" /jpeg m.avi", true, "C:\\my sheets", "",
     ImageTypeSwitch::kJpeg, false, "m.avi"},
    {"Japanese value whose trail byte is a backslash", "/name:ソ表 /out:D:\\動画 動画.avi", true,
     "D:\\動画", "ソ表", ImageTypeSwitch::kFromSettings, false, "動画.avi"},
    {"the path keeps its blanks, and a slash after it is the path's", "/run a b.avi /bmp", true, "",
     "", ImageTypeSwitch::kFromSettings, false, "a b.avi /bmp"},
    {"blanks and tabs between switches", " \t/run\t /bmp  m.avi", true, "", "",
     ImageTypeSwitch::kBmp, false, "m.avi"},
    {"png alone", "/png m.avi", true, "", "", ImageTypeSwitch::kPng, false, "m.avi"},
    {"png then bmp: the last type wins", "/PNG /bmp m.avi", true, "", "", ImageTypeSwitch::kBmp,
     false, "m.avi"},
    {"time stamps alone", "/stamp m.avi", true, "", "", ImageTypeSwitch::kFromSettings, false,
     "m.avi", true, false, false},
    {"header band alone", "/header m.avi", true, "", "", ImageTypeSwitch::kFromSettings, false,
     "m.avi", false, true, false},
    {"blank frames alone", "/skipblank m.avi", true, "", "", ImageTypeSwitch::kFromSettings, false,
     "m.avi", false, false, true},
    {"every new switch, any case, quoted", "/Stamp \"/HEADER\" /SkipBlank /png \"C:\\x y\\m.avi\"",
     true, "", "", ImageTypeSwitch::kPng, false, "\"C:\\x y\\m.avi\"", true, true, true},
    {"after the path they are the path's", "m.avi /stamp /png", false, "", "",
     ImageTypeSwitch::kFromSettings, false, "m.avi /stamp /png"},
};

TEST(CommandLineTest, LeadingSwitchesThenTheRestIsTheMoviePath) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE(c.label);
    const Parsed parsed(c.arguments);
    ASSERT_TRUE(parsed.accepted);
    const CommandLineOptions& options = parsed.options;
    EXPECT_FALSE(options.help);
    EXPECT_EQ(c.unattended, options.unattended);
    // EXPECT_STREQ holds null and "" to be different, so a buffer without text is read as empty
    // here. moviePath gets no such help below: it must hold a string even when no path was given,
    // as with /run alone.
    EXPECT_STREQ(c.outputFolder, options.outputFolder.Chars() ? options.outputFolder.Chars() : "");
    EXPECT_STREQ(c.imageName, options.imageName.Chars() ? options.imageName.Chars() : "");
    EXPECT_EQ(c.imageType, options.imageType);
    EXPECT_EQ(c.overwrite, options.overwrite);
    EXPECT_STREQ(c.moviePath, options.moviePath.Chars());
    EXPECT_EQ(c.stampTimes, options.stampTimes);
    EXPECT_EQ(c.headerBand, options.headerBand);
    EXPECT_EQ(c.skipBlank, options.skipBlank);
  }
}

// The switch /? is accepted, but unlike /run it leaves unattended false, so a caller has to look
// at help separately.
TEST(CommandLineTest, HelpIsNotARun) {
  const Parsed parsed("/?");
  ASSERT_TRUE(parsed.accepted);
  EXPECT_TRUE(parsed.options.help);
  EXPECT_FALSE(parsed.options.unattended);
}

struct BadSwitchCase {
  const char* arguments;
  // The switch as it is reported, after its quotes are dropped: /name:"" comes back as /name:
  // here.
  const char* problem;
  const char* message;
};

// A value must follow a colon, so in /out m.avi the path is not taken for one. Names must match
// whole: /skip is too short for /skipblank and /headers too long for /header. A good switch in
// front does not save the line; after /run, /outt: is still refused.
TEST(CommandLineTest, UnknownSwitchesAndMissingValuesAreNamed) {
  const char kUnknown[] = "不明なスイッチです";
  const char kNoValue[] = "スイッチに値がありません";
  const BadSwitchCase cases[] = {
      {"/bogus m.avi", "/bogus", kUnknown},
      {"/run /outt:C:\\o m.avi", "/outt:C:\\o", kUnknown},
      {"/out: m.avi", "/out:", kNoValue},
      {"/out m.avi", "/out", kNoValue},
      {"/name:\"\" m.avi", "/name:", kNoValue},
      {"/bmp:yes m.avi", "/bmp:yes", kUnknown},
      {"/png:1 m.avi", "/png:1", kUnknown},
      {"/stamp:on m.avi", "/stamp:on", kUnknown},
      {"/skip m.avi", "/skip", kUnknown},
      {"/headers m.avi", "/headers", kUnknown},
      {"/", "/", kUnknown},
      {"/lang:fr m.avi", "/lang:fr", "スイッチの値が正しくありません"},
      {"/lang m.avi", "/lang", kNoValue},
      {"/every:0 m.avi", "/every:0", "スイッチの値が正しくありません"},
      {"/every:1.5 m.avi", "/every:1.5", "スイッチの値が正しくありません"},
      {"/every:86401 m.avi", "/every:86401", "スイッチの値が正しくありません"},
      {"/every m.avi", "/every", kNoValue},
      {"/jobs:0 C:\\f", "/jobs:0", "スイッチの値が正しくありません"},
      {"/jobs:65 C:\\f", "/jobs:65", "スイッチの値が正しくありません"},
      {"/jobs:two C:\\f", "/jobs:two", "スイッチの値が正しくありません"},
      {"/jobs C:\\f", "/jobs", kNoValue},
  };
  for (const BadSwitchCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Parsed parsed(c.arguments);
    EXPECT_FALSE(parsed.accepted);
    EXPECT_STREQ(c.problem, parsed.problem.Chars());
    EXPECT_STREQ(c.message, parsed.message);
  }
}

// "/every:SECONDS" asks for a cell every so many seconds, from one to a day's, and "/jobs:N" for
// so many movies at once, from 1 to 64; either starts the run.
TEST(CommandLineTest, EveryAndJobsTakeWholeNumbers) {
  struct Case {
    const char* arguments;
    // Zero here and in jobs means the switch was absent. The parser refuses /every:0 and /jobs:0,
    // so zero cannot be mistaken for a typed value.
    int everySeconds;
    int jobs;
  };
  const Case cases[] = {
      {"/every:1 m.avi", 1, 0}, {"/every:60 m.avi", 60, 0}, {"/every:86400 m.avi", 86400, 0},
      {"/jobs:1 C:\\f", 0, 1},  {"/JOBS:64 C:\\f", 0, 64},  {"/jobs:8 /every:10 C:\\f", 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Parsed parsed(c.arguments);
    ASSERT_TRUE(parsed.accepted);
    EXPECT_EQ(c.everySeconds, parsed.options.everySeconds);
    EXPECT_EQ(c.jobs, parsed.options.jobs);
    EXPECT_TRUE(parsed.options.unattended);
  }
}

// The language a person asks for: "/lang:ja" or "/lang:en" in any case, which starts no run by
// itself; without it the settings file or Windows decides.
TEST(CommandLineTest, LangChoosesTheLanguageAndStartsNothing) {
  struct Case {
    const char* arguments;
    LanguageChoice language;
    bool unattended;
  };
  // Without the switch the choice stays kSystem, and of two the later wins: /lang:ja /lang:en
  // gives kEnglish.
  const Case cases[] = {
      {"\"C:\\m.avi\"", LanguageChoice::kSystem, false},
      {"/lang:en \"C:\\m.avi\"", LanguageChoice::kEnglish, false},
      {"/LANG:JA", LanguageChoice::kJapanese, false},
      {"/lang:ja /lang:en", LanguageChoice::kEnglish, false},
      {"/lang:en /run C:\\m.avi", LanguageChoice::kEnglish, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Parsed parsed(c.arguments);
    ASSERT_TRUE(parsed.accepted);
    EXPECT_EQ(c.language, parsed.options.language);
    EXPECT_EQ(c.unattended, parsed.options.unattended);
  }
}

}  // namespace
