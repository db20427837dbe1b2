// The real Pindarel.exe, started as a process: one instance only, the command line, the end.
#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/mainapp/MainAppTestSupport.h"

namespace {

constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kEndTimeoutMs = 15000;
constexpr int kPollMs = 20;
constexpr int kSettingsLineCount = 28;

// build/out/Pindarel.exe: the folder above this test program's.
std::string ProgramPath() {
  std::string folder = TestProgramFolder();
  return folder.substr(0, folder.rfind('\\')) + "\\Pindarel.exe";
}

struct WindowSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[16] = {};
  GetClassNameA(window, className, sizeof(className));
  if (process == search->process && IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0 &&
      TextOf(window) == "Pindarel") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// One copy of the program in a folder of its own, so that the settings file beside it is this
// test's alone. Processes still running at the end are ended.
class ProgramCopy {
 public:
  explicit ProgramCopy(const char* name) : folder_(name) {
    copied_ = CopyFileA(ProgramPath().c_str(), folder_.PathOf("Pindarel.exe").c_str(), FALSE) != 0;
    // The program takes FFmpeg's DLLs from its own folder.
    const std::string programFolder = ProgramPath().substr(0, ProgramPath().rfind('\\'));
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA((programFolder + "\\*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      copied_ = false;
      return;
    }
    do {
      copied_ = copied_ && CopyFileA((programFolder + "\\" + found.cFileName).c_str(),
                                     folder_.PathOf(found.cFileName).c_str(), FALSE) != 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  ~ProgramCopy() {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, kEndTimeoutMs);
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool copied() const { return copied_; }
  const TestFolder& folder() const { return folder_; }
  HANDLE process() const { return process_.hProcess; }

  // Starts the program with `arguments` after its quoted name, as the shell does.
  bool Start(const std::string& arguments) {
    std::string commandLine = "\"" + folder_.PathOf("Pindarel.exe") + "\"";
    if (!arguments.empty())
      commandLine += " " + arguments;
    return StartWithCommandLine(commandLine);
  }
  // Starts the program with exactly this command line, its own name included.
  bool StartWithCommandLine(std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessA(folder_.PathOf("Pindarel.exe").c_str(), &commandLine[0], nullptr, nullptr,
                          FALSE, 0, nullptr, folder_.path.c_str(), &startup, &process_) != 0;
  }

  // The shown main dialog, once the program waits for input; null after the timeout.
  HWND WaitForMainDialog() const {
    WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
    for (DWORD waited = 0; waited < kStartTimeoutMs; waited += kPollMs) {
      WindowSearch search = {process_.dwProcessId, nullptr};
      EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        // The command line is applied after the dialog is shown; let the loop start.
        WaitForInputIdle(process_.hProcess, kStartTimeoutMs);
        return search.found;
      }
      if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0)
        return nullptr;
    }
    return nullptr;
  }

  // The exit code, or STILL_ACTIVE when the process did not end in time.
  DWORD WaitForExit() const {
    WaitForSingleObject(process_.hProcess, kEndTimeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  std::string Settings() const { return folder_.ReadFile("Pindarel.ini"); }

 private:
  TestFolder folder_;
  bool copied_ = false;
  PROCESS_INFORMATION process_ = {};
};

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
