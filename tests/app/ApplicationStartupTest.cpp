// The real Pindarel.exe, started as a process: one instance only, the command line, the end.
#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/MainAppTestSupport.h"
#include "tests/app/ProgramCopy.h"

namespace {

constexpr int kSettingsLineCount = 28;

int CountLines(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

TEST(StartupTest, SecondInstanceEndsAtOnceAndLeavesTheFirstAlone) {
  ProgramCopy first("mainapp_first");
  ProgramCopy second("mainapp_second");
  ASSERT_TRUE(first.copied() && second.copied()) << ProgramPath();
  ASSERT_TRUE(first.Start(""));
  HWND dialog = first.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);

  ASSERT_TRUE(second.Start("\"C:\\second\\clip.avi\""));
  EXPECT_EQ(0u, second.WaitForExit());
  // Neither read nor written: no settings file beside the second copy.
  EXPECT_EQ("<missing>", second.Settings());

  // The first goes on as before: running, its window there, the path not passed on.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(first.process(), 0));
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ("", ItemText(dialog, IDC_MAIN_INPUT_PATH));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
  EXPECT_EQ(0u, first.WaitForExit());
}

TEST(StartupTest, QuotedCommandLinePathLandsInTheInputFieldAndEscEnds) {
  ProgramCopy program("mainapp_quoted");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string path = "C:\\my movies\\summer trip.avi";
  ASSERT_TRUE(program.Start("\"" + path + "\""));
  HWND dialog = program.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(path, ItemText(dialog, IDC_MAIN_INPUT_PATH));
  // The image name follows by default.
  EXPECT_EQ("summer trip", ItemText(dialog, IDC_MAIN_IMAGE_NAME));

  // Esc in a field ends the program as the exit button does, and the settings are written.
  PostMessageA(GetDlgItem(dialog, IDC_MAIN_WIDTH), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(0u, program.WaitForExit());
  const std::string settings = program.Settings();
  EXPECT_EQ(0u, settings.find("[set]\r\n")) << settings;
  EXPECT_EQ(kSettingsLineCount, CountLines(settings)) << settings;
  EXPECT_NE(std::string::npos, settings.find("\r\nInFile=" + path + "\r\n")) << settings;
}

TEST(StartupTest, EmptyCommandLineKeepsTheSavedPathAndTheExitButtonEnds) {
  ProgramCopy program("mainapp_saved");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(program.folder().WriteFile(
      "Pindarel.ini", "[set]\r\nInFile=C:\\from\\settings.avi\r\nOutFile=kept\r\n"));
  ASSERT_TRUE(program.Start(""));
  HWND dialog = program.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("C:\\from\\settings.avi", ItemText(dialog, IDC_MAIN_INPUT_PATH));
  EXPECT_EQ("kept", ItemText(dialog, IDC_MAIN_IMAGE_NAME));

  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAIN_EXIT, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_MAIN_EXIT)));
  EXPECT_EQ(0u, program.WaitForExit());
  const std::string settings = program.Settings();
  EXPECT_EQ(kSettingsLineCount, CountLines(settings)) << settings;
  EXPECT_NE(std::string::npos, settings.find("\r\nInFile=C:\\from\\settings.avi\r\n")) << settings;
  EXPECT_NE(std::string::npos, settings.find("\r\nOutFile=kept\r\n")) << settings;
}

TEST(StartupTest, UnquotedPathsAreOneInputAndTheCloseBoxEnds) {
  ProgramCopy program("mainapp_twopaths");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(program.Start("C:\\a\\one.avi C:\\b\\two.avi"));
  HWND dialog = program.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("C:\\a\\one.avi C:\\b\\two.avi", ItemText(dialog, IDC_MAIN_INPUT_PATH));
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(0u, program.WaitForExit());
  EXPECT_EQ(kSettingsLineCount, CountLines(program.Settings()));
}

// Bytes from 0x80 up are neither blanks nor the end of the program's name: a Japanese movie name
// arrives whole, after a quoted name and after an unquoted one that runs through a Japanese
// folder.
TEST(StartupTest, JapaneseCommandLinesArriveWhole) {
  const std::string movie = "動画.avi";
  // "動画\Pindarel.exe": the name as typed in that folder, unquoted.
  const std::string unquotedName = "動画\\Pindarel.exe";
  struct Row {
    const char* label;
    bool quotedName;
  };
  for (const Row& row : {Row{"quoted program name", true}, Row{"unquoted program name", false}}) {
    SCOPED_TRACE(row.label);
    ProgramCopy program("mainapp_japanese");
    ASSERT_TRUE(program.copied()) << ProgramPath();
    ASSERT_TRUE(row.quotedName ? program.Start(movie)
                               : program.StartWithCommandLine(unquotedName + " " + movie));
    HWND dialog = program.WaitForMainDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(movie, ItemText(dialog, IDC_MAIN_INPUT_PATH));
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0u, program.WaitForExit());
  }
}

}  // namespace
