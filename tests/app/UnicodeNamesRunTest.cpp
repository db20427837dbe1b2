// Runs over movies whose names code page 932 could not carry, through the real main dialog, run
// control and workers: file runs whose image name follows the movie, a folder run over all of
// them, and an unattended folder run of a program whose own folder has such a name.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "PreviewTestSupport.h"
#include "ProgramCopy.h"
#include "TitleRecorder.h"
#include "app/AppSettings.h"
#include "base/FileHelpers.h"
#include "base/ProgramText.h"
#include "gtest/gtest.h"
#include "harness/ProgramTexts.h"
#include "resources/resource.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/UnicodeNames.h"

namespace {

// The saved preview's title in the language the program speaks here: Japanese under a Japanese
// locale, English under the others.
std::string SavedTitlePrefix() {
  return ProgramText::InUse() == Language::kJapanese ? "出力完了 [" : "Saved [";
}

std::string TitleOf(const std::string& name) {
  return name.substr(0, name.rfind('.'));
}

// "[ext][nKB]" after the title, as a folder run named after its movies with that option adds.
std::string ExtAndSizeName(const std::string& name, const std::string& path) {
  return TitleOf(name) + "[" + name.substr(name.rfind('.') + 1) + "][" +
         std::to_string(FileSizeOf(path.c_str()) >> 10) + "KB]";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class UnicodeNamesRun : public AppFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TestMovieFolder().empty())
        << "PINDAREL_TEST_MOVIES is not set: run the tests through scripts/test.sh";
    AppFixture::SetUp();
    app.mainDialog.Show(SW_SHOWNORMAL);
  }

  // Presses "作成" and keeps the messages flowing until the run has ended; the titles the
  // preview was given and the boxes shown meanwhile.
  bool Run(std::vector<std::string>& titles, std::vector<MessageBoxSeen>& boxes) {
    TitleRecorder recorder;
    MessageBoxAnswerer answerer(IDOK);
    PressCreate();
    const bool ended = preview() && PumpUntilRunOver() && RunEnded();
    boxes = answerer.Stop();
    titles = recorder.Titles();
    if (preview())
      PressPreviewCommand(IDM_PREVIEW_CLOSE);
    return ended;
  }
};

// The chosen movie fills the image name (the default option), which passes the forbidden-
// character check, and the sheet gets that name; the preview's title ends with the movie's name.
TEST_F(UnicodeNamesRun, AFileRunNamesTheSheetAfterTheMovie) {
  TestFolder movies(kUnicodeFolderName);
  TestFolder output("unicode-names-out");
  app.settings.OptionFlags = kAutoImageName;
  for (const UnicodeMovieName& movie : UnicodeMovieNames()) {
    SCOPED_TRACE(movie.label);
    ASSERT_TRUE(movies.CopyIn(TestMovie(movie.clip), movie.name));
    RunFields fields;
    fields.outputFolder = output.path;
    fields.imageName = "";
    SetRunFields(fields);
    app.mainDialog.SetInputPath(movies.PathOf(movie.name).c_str());

    std::vector<std::string> titles;
    std::vector<MessageBoxSeen> boxes;
    ASSERT_TRUE(Run(titles, boxes));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(std::vector<std::string>{TitleOf(movie.name) + ".bmp"}, output.FileNames());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(0u, titles.back().find(SavedTitlePrefix())) << titles.back();
    EXPECT_TRUE(EndsWith(titles.back(), std::string("] ") + movie.name)) << titles.back();
    DeleteFileA(output.PathOf(TitleOf(movie.name) + ".bmp").c_str());
  }
}

// One sheet per movie, named after it with its extension and size, taken in the folder's sorted
// order, as the preview's titles show.
TEST_F(UnicodeNamesRun, AFolderRunMakesOneSheetPerMovieInSortedOrder) {
  TestFolder movies(kUnicodeFolderName);
  TestFolder output("unicode-names-out");
  std::vector<std::string> expectedFiles;
  for (const UnicodeMovieName& movie : UnicodeMovieNames()) {
    ASSERT_TRUE(movies.CopyIn(TestMovie(movie.clip), movie.name));
    expectedFiles.push_back(ExtAndSizeName(movie.name, movies.PathOf(movie.name)) + ".bmp");
  }
  app.settings.Dir_Flag = 0;
  app.settings.Dir_ExFlag = kDirExFlagExtAndSize;
  app.settings.Dir_ExtName.Assign("mp4;avi");
  RunFields fields;
  fields.folderMode = true;
  fields.input = movies.path;
  fields.outputFolder = output.path;
  SetRunFields(fields);

  std::vector<std::string> titles;
  std::vector<MessageBoxSeen> boxes;
  ASSERT_TRUE(Run(titles, boxes));
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
  EXPECT_EQ(Sorted(expectedFiles), Sorted(output.FileNames()));
  std::vector<std::string> saved;
  for (const std::string& title : titles) {
    if (title.find(SavedTitlePrefix()) == 0)
      saved.push_back(title.substr(title.find("] ") + 2));
  }
  // The sorted list box compares in the user's locale: other locales order the scripts
  // differently (English puts Hangul before kanji), so the order is held to under Japanese only.
  if (PRIMARYLANGID(GetUserDefaultLangID()) == LANG_JAPANESE)
    EXPECT_EQ(UnicodeNamesInFolderOrder(), saved);
  else
    EXPECT_EQ(Sorted(UnicodeNamesInFolderOrder()), Sorted(saved));
}

// The settings file is found beside a program whose folder has such a name, and an unattended
// folder run prints every saved path in UTF-8 on its redirected standard output, in queue order.
TEST(UnicodeNamesUnattended, AProgramInAnUnusualFolderReadsItsSettingsAndPrintsUtf8Paths) {
  if (TestMovieFolder().empty())
    GTEST_SKIP() << "PINDAREL_TEST_MOVIES is not set (scripts/test.sh)";
  ProgramCopy program("程序 ü 한 ✿");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  ASSERT_TRUE(program.folder().MakeFolder(kUnicodeFolderName));
  const std::string in = program.folder().PathOf(kUnicodeFolderName);
  for (const UnicodeMovieName& movie : UnicodeMovieNames())
    ASSERT_TRUE(CopyFileA(TestMovie(movie.clip).c_str(), (in + "\\" + movie.name).c_str(), TRUE));
  // Only the settings file says to name the sheets after the movies.
  const std::string settings =
      "[set]\r\nImgType=0\r\nDir_ExtName=mp4;avi\r\nDir_Flag=0\r\nDir_ExFlag=1\r\n";
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", settings));
  const std::string out = program.folder().path;

  const ProgramResult result =
      program.Run("/out:\"" + out + "\" /bmp \"" + in + "\"", kRunTimeoutMs);

  EXPECT_EQ(0u, result.exitCode);
  // One line a sheet; their order is the folder run test's.
  std::vector<std::string> expected;
  for (const std::string& name : UnicodeNamesInFolderOrder())
    expected.push_back(out + "\\" + ExtAndSizeName(name, in + "\\" + name) + ".bmp\r");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = result.output.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(result.output.substr(at, end - at));
  EXPECT_EQ(Sorted(expected), Sorted(lines)) << result.output;
  EXPECT_EQ('\n', result.output.empty() ? 0 : result.output.back());
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(settings, program.Settings());
}

}  // namespace
