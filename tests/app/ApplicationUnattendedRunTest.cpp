// The real Pindarel.exe run by a script: switches, standard streams, exit codes.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/app/ProgramCopy.h"
#include "tests/common/TestFiles.h"

namespace {

// A whole run of a movie or two, Wine's start included.
constexpr DWORD kRunTimeoutMs = 90000;

const char kOptionConfirmOverwrite[] = "[set]\r\nOption=12\r\n";

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool IsBmp(const std::string& bytes) {
  return bytes.size() > 54 && bytes.compare(0, 2, "BM") == 0;
}

bool IsPng(const std::string& bytes) {
  return bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
}

#define SKIP_WITHOUT_MOVIES()                                              \
  do {                                                                     \
    if (TestMovieFolder().empty())                                         \
      GTEST_SKIP() << "PINDAREL_TEST_MOVIES is not set (scripts/test.sh)"; \
  } while (0)

// A movie of the capture tests' fixtures, beside their sources; Wine shows the root of the file
// system as Z:.
std::string CaptureFixture(const char* name) {
  std::string path = __FILE__;
  path = path.substr(0, path.find_last_of("/\\") + 1) + "../capture/fixtures/" + name;
  return path[0] == '/' ? "Z:" + path : path;
}

// A folder run's folders beside the program: "movies", with each pair's test movie copied in
// under the pair's second name, and an empty "sheets".
using MovieCopies = std::vector<std::pair<std::string, std::string>>;
::testing::AssertionResult MakeMovieFolder(const ProgramCopy& program, const MovieCopies& copies) {
  if (!program.folder().MakeFolder("movies") || !program.folder().MakeFolder("sheets"))
    return ::testing::AssertionFailure() << "the folders cannot be made";
  const std::string movies = program.folder().PathOf("movies");
  for (const auto& copy : copies) {
    if (!CopyFileA(TestMovie(copy.first.c_str()).c_str(), (movies + "\\" + copy.second).c_str(),
                   FALSE))
      return ::testing::AssertionFailure() << copy.first << " was not copied to " << copy.second;
  }
  return ::testing::AssertionSuccess();
}

// A damaged 10-bit H.264 movie keeps Wine's DirectShow decoder busy for minutes: the run gives up
// on it, the libraries make the sheet, and the program still ends at once with its exit code
// (the thread left in the decoder used to crash the process as it ended).
TEST(UnattendedRunTest, AMovieThatKeepsDirectShowBusyStillEndsTheRunWithItsExitCode) {
  ProgramCopy program("unattended_stuck");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string movie = CaptureFixture("damaged-h264-10bit-hangs.mkv");
  const std::string out = program.folder().path;

  const ProgramResult result =
      program.Run("/out:" + Quoted(out) + " /name:sheet /bmp " + Quoted(movie), kRunTimeoutMs);

  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(out + "\\sheet.bmp\r\n", result.output);
  EXPECT_TRUE(IsBmp(ReadWholeFile(out + "\\sheet.bmp")));
}

// A damaged MP4 a fuzz run found, with pictures neither ffmpeg nor the libraries read: under Wine
// DirectShow got stuck opening it for 8 s, and GStreamer then often crashed the program. The
// libraries know it for a broken MP4, so the run is refused at once, with the movie's message and
// the code of a sheet not saved.
TEST(UnattendedRunTest, AMovieWithABrokenHeaderIsRefusedAtOnce) {
  ProgramCopy program("unattended_fuzz");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string movie = CaptureFixture("fuzz/crashes-at-exit-damaged.mp4");
  const std::string out = program.folder().path;

  const DWORD start = GetTickCount();
  const ProgramResult result =
      program.Run("/out:" + Quoted(out) + " /name:sheet /bmp " + Quoted(movie), kRunTimeoutMs);
  const DWORD took = GetTickCount() - start;

  EXPECT_LT(took, 5000u);
  EXPECT_EQ(1u, result.exitCode);
  EXPECT_EQ(movie + ": ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません\r\n", result.errors);
  EXPECT_EQ("", result.output);
  EXPECT_EQ("missing", ReadWholeFile(out + "\\sheet.bmp", "missing"));
}

TEST(UnattendedRunTest, OneMovieGoesWhereTheSwitchesSayAndTheSettingsFileStaysAsItWas) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_one");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string settings = "[set]\r\nOutDir=C:\\elsewhere\r\nOutFile=other\r\nImgType=1\r\n";
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", settings));
  // A Japanese folder name with a blank, given in quotes.
  ASSERT_TRUE(program.folder().MakeFolder("出力 先"));
  const std::string out = program.folder().PathOf("出力 先");

  const ProgramResult result =
      program.Run("/out:" + Quoted(out) + " /name:sheet /bmp " + Quoted(TestMovie("bars320.mp4")),
                  kRunTimeoutMs);

  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(out + "\\sheet.bmp\r\n", result.output);
  EXPECT_EQ("", result.errors);
  EXPECT_TRUE(IsBmp(ReadWholeFile(out + "\\sheet.bmp")));
  EXPECT_EQ(settings, program.Settings());
}

// The PNG switch makes a PNG sheet with the name's ".png"; it and the sheet option switches hold
// for this run only: the settings file, which chose BMP with every option off, stays as it was.
TEST(UnattendedRunTest, PngAndTheSheetSwitchesHoldForTheRunOnly) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_png");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string settings = "[set]\r\nOutFile=other\r\nImgType=0\r\n";
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", settings));
  const std::string out = program.folder().path;

  const ProgramResult result = program.Run("/png /stamp /header /skipblank /out:" + Quoted(out) +
                                               " /name:sheet " + Quoted(TestMovie("bars320.mp4")),
                                           kRunTimeoutMs);

  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(out + "\\sheet.png\r\n", result.output);
  EXPECT_EQ("", result.errors);
  EXPECT_TRUE(IsPng(ReadWholeFile(out + "\\sheet.png")));
  EXPECT_EQ(settings, program.Settings());
}

TEST(UnattendedRunTest, AFolderIsAFolderRunAndAMovieThatFailsIsNamedOnTheErrorStream) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_folder");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(MakeMovieFolder(program, {{"bars352.avi", "bars352.avi"},
                                        {"notmovie.avi", "notmovie.avi"},
                                        {"withsound.avi", "withsound.avi"}}));
  const std::string movies = program.folder().PathOf("movies");
  const std::string sheets = program.folder().PathOf("sheets");

  const ProgramResult result =
      program.Run("/out:" + sheets + " /jpeg " + Quoted(movies), kRunTimeoutMs);

  // Not every movie made a sheet: the run goes on, and says so at the end.
  EXPECT_EQ(1u, result.exitCode);
  EXPECT_EQ(sheets + "\\bars352.jpg\r\n" + sheets + "\\withsound.jpg\r\n", result.output);
  EXPECT_EQ(movies + "\\notmovie.avi: ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです\r\n", result.errors);
  const std::string jpeg = ReadWholeFile(sheets + "\\withsound.jpg");
  EXPECT_EQ(0u, jpeg.find("\xFF\xD8"));
  // Nothing was written where the settings file would be.
  EXPECT_EQ(kMissingFile, program.Settings());
}

// An unattended folder run makes several movies at once: the same sheets, byte for byte, and the
// same lines in the queue's order as one movie at a time, though the long movie queued first ends
// last; the movie that fails stops none of the others, and the exit code is the same.
TEST(UnattendedRunTest, ManyMoviesAtOnceMakeTheSameSheetsAndLinesAsOneAtATime) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_jobs");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", "[set]\r\nDir_ExtName=avi;mp4;ts\r\n"));
  ASSERT_TRUE(MakeMovieFolder(program, {{"keys.ts", "a.ts"},
                                        {"notmovie.avi", "b.avi"},
                                        {"bars352.avi", "c.avi"},
                                        {"bars320.mp4", "d.mp4"},
                                        {"withsound.avi", "e.avi"},
                                        {"colours720.mp4", "f.mp4"}}));
  const std::string movies = program.folder().PathOf("movies");

  struct Row {
    const char* jobs;
    const char* folder;
    ProgramResult result;
  };
  Row rows[] = {{"/jobs:1", "one", {}}, {"/jobs:4", "four", {}}};
  for (Row& row : rows) {
    ASSERT_TRUE(program.folder().MakeFolder(row.folder));
    row.result =
        program.Run(std::string(row.jobs) + " /bmp /out:" + program.folder().PathOf(row.folder) +
                        " " + Quoted(movies),
                    kRunTimeoutMs);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.jobs);
    const std::string sheets = program.folder().PathOf(row.folder);
    EXPECT_EQ(1u, row.result.exitCode);
    std::string output;
    for (const char* name : {"a", "c", "d", "e", "f"})
      output += sheets + "\\" + name + ".bmp\r\n";
    EXPECT_EQ(output, row.result.output);
    EXPECT_EQ(movies + "\\b.avi: ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです\r\n", row.result.errors);
  }
  for (const char* name : {"a", "c", "d", "e", "f"}) {
    SCOPED_TRACE(name);
    const std::string one = program.folder().ReadFile(std::string("one\\") + name + ".bmp");
    EXPECT_TRUE(IsBmp(one));
    EXPECT_EQ(one, program.folder().ReadFile(std::string("four\\") + name + ".bmp"));
  }
}

// A folder run again with /skipexisting makes only what is missing, says on the error stream how
// many movies it left out, and ends as done when nothing was left to make.
TEST(UnattendedRunTest, SkipExistingMakesOnlyTheSheetsMissing) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_skip");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(MakeMovieFolder(
      program, {{"bars352.avi", "bars352.avi"}, {"withsound.avi", "withsound.avi"}}));
  const std::string movies = program.folder().PathOf("movies");
  const std::string sheets = program.folder().PathOf("sheets");
  const std::string arguments = "/skipexisting /out:" + sheets + " /bmp " + Quoted(movies);

  ProgramResult result = program.Run(arguments, kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(sheets + "\\bars352.bmp\r\n" + sheets + "\\withsound.bmp\r\n", result.output);
  EXPECT_EQ("", result.errors);

  ASSERT_TRUE(DeleteFileA((sheets + "\\withsound.bmp").c_str()));
  result = program.Run(arguments, kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(sheets + "\\withsound.bmp\r\n", result.output);
  EXPECT_EQ("作成済みの 1 本の動画を飛ばしました\r\n", result.errors);

  result = program.Run(arguments, kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ("", result.output);
  EXPECT_EQ("作成済みの 2 本の動画を飛ばしました\r\n", result.errors);
  EXPECT_EQ(kMissingFile, program.Settings());
}

// A folder run ended the hard way in its middle (the process killed, as closing its console does)
// and started again with /skipexisting makes the sheets it had not made: none is made twice, and
// no sheet it was still writing is left under a sheet's name for the second run to skip.
TEST(UnattendedRunTest, AKilledRunStartedAgainWithSkippingMakesTheRest) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_killed");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  // Many cells a movie, so that the run is still going when its first sheet is there.
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", "[set]\r\nCol=4\r\nRow=24\r\n"));
  constexpr int kMovies = 16;
  std::vector<std::string> names;
  MovieCopies copies;
  for (int movie = 0; movie < kMovies; ++movie) {
    names.push_back(std::string(1, static_cast<char>('a' + movie)));
    copies.push_back({"withsound.avi", names.back() + ".avi"});
  }
  ASSERT_TRUE(MakeMovieFolder(program, copies));
  const std::string movies = program.folder().PathOf("movies");
  const std::string sheets = program.folder().PathOf("sheets");
  const std::string arguments = "/skipexisting /bmp /out:" + sheets + " " + Quoted(movies);

  ASSERT_TRUE(program.Start(arguments));
  bool first = false;
  for (DWORD waited = 0; !first && waited < kRunTimeoutMs; waited += 10) {
    first = program.folder().Exists("sheets\\a.bmp");
    if (!first)
      Sleep(10);
  }
  ASSERT_TRUE(first);
  TerminateProcess(program.process(), 9);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(program.process(), kRunTimeoutMs));
  std::vector<std::string> made;
  for (const std::string& name : names) {
    if (program.folder().Exists("sheets\\" + name + ".bmp"))
      made.push_back(name);
  }
  ASSERT_LT(made.size(), names.size()) << "the run was over before it was ended";
  const std::string sheet = program.folder().ReadFile("sheets\\a.bmp");
  ASSERT_TRUE(IsBmp(sheet));
  for (const std::string& name : made)
    EXPECT_EQ(sheet, program.folder().ReadFile("sheets\\" + name + ".bmp")) << name;
  // Marked, so a sheet made again would show.
  for (const std::string& name : made)
    ASSERT_TRUE(program.folder().WriteFile("sheets\\" + name + ".bmp", "made before"));

  const ProgramResult result = program.Run(arguments, kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  std::string output;
  for (const std::string& name : names) {
    const std::string path = "sheets\\" + name + ".bmp";
    if (std::find(made.begin(), made.end(), name) != made.end()) {
      EXPECT_EQ("made before", program.folder().ReadFile(path)) << name;
    } else {
      output += sheets + "\\" + name + ".bmp\r\n";
      EXPECT_EQ(sheet, program.folder().ReadFile(path)) << name;
    }
  }
  EXPECT_EQ(output, result.output);
  EXPECT_EQ("作成済みの " + std::to_string(made.size()) + " 本の動画を飛ばしました\r\n",
            result.errors);
  // What the killed run was writing has been written over and renamed.
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((sheets + "\\*.part").c_str(), &entry);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search) << entry.cFileName;
  if (search != INVALID_HANDLE_VALUE)
    FindClose(search);
}

// The overwrite question, asked because the settings say so, takes its answer from the switch.
TEST(UnattendedRunTest, TheOverwriteQuestionIsAnsweredByTheSwitch) {
  SKIP_WITHOUT_MOVIES();
  struct Row {
    const char* label;
    const char* switches;
    DWORD exitCode;
    bool replaced;
  };
  for (const Row& row :
       {Row{"no switch: no", "", 1, false}, Row{"/overwrite: yes", "/overwrite ", 0, true}}) {
    SCOPED_TRACE(row.label);
    ProgramCopy program("unattended_overwrite");
    ASSERT_TRUE(program.copied()) << ProgramPath();
    ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", kOptionConfirmOverwrite));
    ASSERT_TRUE(program.folder().WriteFile("sheet.bmp", "old"));
    const std::string sheet = program.folder().PathOf("sheet.bmp");

    const ProgramResult result =
        program.Run(std::string(row.switches) + "/out:" + program.folder().path +
                        " /name:sheet /bmp " + TestMovie("bars352.avi"),
                    kRunTimeoutMs);

    EXPECT_EQ(row.exitCode, result.exitCode);
    if (row.replaced) {
      EXPECT_EQ(sheet + "\r\n", result.output);
      EXPECT_EQ("", result.errors);
      EXPECT_TRUE(IsBmp(program.folder().ReadFile("sheet.bmp")));
    } else {
      EXPECT_EQ("", result.output);
      EXPECT_EQ(sheet + ": ファイルが存在するため保存しませんでした\r\n", result.errors);
      EXPECT_EQ("old", program.folder().ReadFile("sheet.bmp"));
    }
  }
}

// Runs that cannot start, or a command line that is wrong, end at once with their reason.
TEST(UnattendedRunTest, RefusedRunsEndWithTheirMessageAndExitCode) {
  SKIP_WITHOUT_MOVIES();
  struct Row {
    const char* label;
    std::string arguments;
    DWORD exitCode;
    std::string errors;
  };
  ProgramCopy program("unattended_refused");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(program.folder().MakeFolder("nomovies"));
  ASSERT_TRUE(program.folder().WriteFile("nomovies\\notes.txt", "text"));
  const std::string out = "/out:" + program.folder().path + " ";
  const std::string movie = TestMovie("bars352.avi");
  const Row rows[] = {
      {"no output folder", "/run " + movie, 1, "画像出力ﾌｫﾙﾀﾞを指定してください\r\n"},
      {"forbidden character in the name", out + "/name:a*b " + movie, 1,
       "\\ / : , ; * ? \" < > | はファイル名に使用できません\r\n"},
      {"a folder without movies", out + program.folder().PathOf("nomovies"), 1,
       "動画ﾌｧｲﾙが一つもありません\r\n"},
      {"an unknown switch", "/bogus " + movie, 2,
       "/bogus: 不明なスイッチです\r\nスイッチの一覧: Pindarel.exe /?\r\n"},
      {"a switch without its value", "/out: " + movie, 2,
       "/out:: スイッチに値がありません\r\nスイッチの一覧: Pindarel.exe /?\r\n"},
      {"a language it does not speak", "/lang:fr " + movie, 2,
       "/lang:fr: スイッチの値が正しくありません\r\nスイッチの一覧: Pindarel.exe /?\r\n"},
      // English from the switch on, the command line's own messages included.
      {"English: an unknown switch", "/lang:en /bogus " + movie, 2,
       "/bogus: Unknown switch\r\nList of switches: Pindarel.exe /?\r\n"},
      {"English: no output folder", "/lang:en /run " + movie, 1,
       "Please give the output folder\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ProgramResult result = program.Run(row.arguments, kRunTimeoutMs);
    EXPECT_EQ(row.exitCode, result.exitCode);
    EXPECT_EQ(row.errors, result.errors);
    EXPECT_EQ("", result.output);
  }
  EXPECT_EQ(kMissingFile, program.Settings());
}

// The settings file's Language key speaks for the program until /lang says otherwise, and the
// program leaves the key as it was.
TEST(UnattendedRunTest, TheSettingsFileChoosesTheLanguage) {
  SKIP_WITHOUT_MOVIES();
  ProgramCopy program("unattended_language");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const std::string settings = "[set]\r\nLanguage=en\r\n";
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", settings));
  const std::string movie = TestMovie("bars352.avi");
  ProgramResult result = program.Run("/run " + movie, kRunTimeoutMs);
  EXPECT_EQ(1u, result.exitCode);
  EXPECT_EQ("Please give the output folder\r\n", result.errors);
  result = program.Run("/lang:ja /run " + movie, kRunTimeoutMs);
  EXPECT_EQ("画像出力ﾌｫﾙﾀﾞを指定してください\r\n", result.errors);
  result = program.Run("/?", kRunTimeoutMs);
  EXPECT_EQ(0u, result.output.find("Pindarel 1.08 - contact sheets of movies\r\n"))
      << result.output;
  EXPECT_NE(std::string::npos, result.output.find("  /lang:ja|en")) << result.output;
  EXPECT_EQ(settings, program.Settings());
}

TEST(UnattendedRunTest, SlashQuestionMarkListsTheSwitches) {
  ProgramCopy program("unattended_help");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  const ProgramResult result = program.Run("/?", kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  EXPECT_EQ(0u, result.output.find("Pindarel 1.08 - 動画の一覧画像を作成\r\n")) << result.output;
  for (const char* item : {"/run", "/out:", "/name:", "/bmp", "/jpeg", "/png", "/stamp", "/header",
                           "/skipblank", "/every:", "/overwrite", "/lang:ja|en", "/?"})
    EXPECT_NE(std::string::npos, result.output.find(std::string("  ") + item)) << item;
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(kMissingFile, program.Settings());
}

// A script must not take a second copy's silent end for success.
TEST(UnattendedRunTest, ASecondCopyRefusesTheRunWithItsOwnCode) {
  ProgramCopy first("unattended_first");
  ProgramCopy second("unattended_second");
  ASSERT_TRUE(first.copied() && second.copied()) << ProgramPath();
  ASSERT_TRUE(first.Start(""));
  HWND dialog = first.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);

  const ProgramResult result = second.Run("/run C:\\movie.avi", kRunTimeoutMs);
  EXPECT_EQ(3u, result.exitCode);
  EXPECT_EQ("Pindarel は既に起動しています\r\n", result.errors);

  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(0u, first.WaitForExit());
}

}  // namespace
