// The release archive as a user gets it: unpacked by scripts/test.sh into a folder named
// "ソフト表" (PINDAREL_PACKAGE_DIR), then run from there.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/ProgramCopy.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WindowDriving.h"

namespace {

constexpr DWORD kRunTimeoutMs = 90000;
const char kPackageVariable[] = "PINDAREL_PACKAGE_DIR";
const char kJapaneseFolder[] = "ソフト表";
// The same name in code page 932, which the settings file keeps: ソ and 表 end in "\\" there.
const char kJapaneseFolder932[] = "\x83\\\x83t\x83g\x95\\";

// An empty result is what makes SKIP_WITHOUT_PACKAGE skip a test.
std::string PackageFolder() {
  return EnvironmentText(kPackageVariable);
}

// The names in the folder except leaveOut, sorted so that a comparison does not depend on the
// order in which the file system lists them.
std::vector<std::string> SortedFiles(const std::string& folder, const char* leaveOut) {
  std::vector<std::string> names = FilesIn(folder);
  // std::remove only moves the kept names to the front; erase then cuts off the tail.
  names.erase(std::remove(names.begin(), names.end(), leaveOut), names.end());
  // Sorted by byte value, capitals before small letters and '-' before '.', so the expected lists
  // must be written in that order: "ReadMe-en.txt" before "ReadMe.txt", and both before
  // "avcodec-59.dll".
  std::sort(names.begin(), names.end());
  return names;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would go on.
#define SKIP_WITHOUT_PACKAGE()                                                     \
  do {                                                                             \
    if (PackageFolder().empty())                                                   \
      GTEST_SKIP() << "PINDAREL_PACKAGE_DIR is not set (scripts/test.sh sets it)"; \
  } while (0)

TEST(PackageTest, TheArchiveHoldsTheProgramItsLibrariesTheReadMeAndTheLicences) {
  SKIP_WITHOUT_PACKAGE();
  const std::string folder = PackageFolder();
  const std::vector<std::string> top = {"Pindarel.exe",    "ReadMe-en.txt",   "ReadMe.txt",
                                        "avcodec-59.dll",  "avformat-59.dll", "avutil-57.dll",
                                        "swscale-6.dll"};
  // The settings file is the program's own, written after a run.
  EXPECT_EQ(top, SortedFiles(folder, "Pindarel.ini"));
  const std::vector<std::string> licences = {
      "FFmpeg-COPYING.LGPLv2.1.txt", "FFmpeg-configuration.txt",     "Sources.txt",
      "dav1d-COPYING.txt",           "libjpeg-turbo-LICENSE.md.txt", "libjpeg-turbo-README.ijg.txt",
      "zlib-copyright.txt"};
  EXPECT_EQ(licences, SortedFiles(folder + "\\licenses", ""));

  // The very program and ReadMe of the build.
  const std::string built = BuiltProgramFolder();
  for (const char* name : {"Pindarel.exe", "ReadMe.txt", "ReadMe-en.txt", "avcodec-59.dll"}) {
    SCOPED_TRACE(name);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binaries; the trace
    // above names the file.
    EXPECT_TRUE(ReadWholeFile(folder + "\\" + name) == ReadWholeFile(built + "\\" + name));
  }
  // Each licence text is for Notepad: CRLF only, and about its library.
  const std::string lgpl = ReadWholeFile(folder + "\\licenses\\FFmpeg-COPYING.LGPLv2.1.txt");
  EXPECT_NE(std::string::npos, lgpl.find("GNU LESSER GENERAL PUBLIC LICENSE\r\n"));
  const std::string sources = ReadWholeFile(folder + "\\licenses\\Sources.txt");
  EXPECT_NE(std::string::npos, sources.find("ffmpeg_5.1.9")) << sources;
  EXPECT_NE(std::string::npos, sources.find("libjpeg-turbo_2.1.5")) << sources;
  EXPECT_NE(std::string::npos, sources.find("dav1d_1.0.0")) << sources;
  EXPECT_NE(std::string::npos, sources.find("libz-mingw-w64-dev 1.2.13")) << sources;
  for (const std::string& text : {lgpl, sources}) {
    // Visits every LF in turn; the first one without a CR before it ends the test and reports its
    // byte position.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_EQ('\r', text[at - 1]) << "a bare LF at byte " << at;
  }
}

TEST(PackageTest, UnpackedIntoAJapaneseFolderItMakesASheetAndWritesItsSettingsBesideIt) {
  SKIP_WITHOUT_PACKAGE();
  if (TestMovieFolder().empty())
    GTEST_SKIP() << "PINDAREL_TEST_MOVIES is not set";
  const std::string folder = PackageFolder();
  // The length is counted in bytes, not characters. The cut that yields "above" further down
  // relies on this ending.
  ASSERT_EQ(kJapaneseFolder, folder.substr(folder.size() - std::string(kJapaneseFolder).size()));
  // Without the old file, the settings read at the end can only come from this run.
  DeleteFileA((folder + "\\Pindarel.ini").c_str());
  const std::string sheets = folder + "\\sheets";
  // CreateDirectoryA fails on a folder that exists, so what an earlier run left has to go first.
  RemoveTree(sheets);
  ASSERT_TRUE(CreateDirectoryA(sheets.c_str(), nullptr));

  ProgramCopy program(ProgramCopy::InPlace{}, folder);
  ASSERT_TRUE(program.copied()) << folder;
  // As a user would: the movie given to the program, the output folder typed in, "作成" pressed.
  ASSERT_TRUE(program.Start("\"" + TestMovie("bars320.mp4") + "\""));
  HWND dialog = program.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);
  // Sent and not posted: the call returns only after the field has handled the text, so the folder
  // is in place before the run is started.
  SendMessageA(GetDlgItem(dialog, IDC_MAIN_OUTPUT_FOLDER), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(sheets.c_str()));
  HWND finished = program.CreateAndWaitForFinish(dialog, kRunTimeoutMs, nullptr);
  ASSERT_NE(nullptr, finished);
  // Found at position 0, so the file begins with the bytes that open a JPEG.
  EXPECT_EQ(0u, ReadWholeFile(sheets + "\\bars320.jpg").find("\xFF\xD8\xFF"));

  // Both closes are posted, so the test does not wait inside the program's handlers; WaitForExit
  // does the waiting, and the settings are read only after the program has ended.
  PostMessageA(finished, WM_CLOSE, 0, 0);
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(0u, program.WaitForExit());
  const std::string settings = program.Settings();
  EXPECT_EQ(0u, settings.find("[set]\r\n")) << settings;
  // Keeps the backslash at its end, so the folder name can be joined straight on.
  const std::string above = folder.substr(0, folder.size() - std::string(kJapaneseFolder).size());
  // The folder name is expected in code page 932, while the part above it is taken over byte for
  // byte and so must read the same in both encodings. The name's last byte is itself a backslash,
  // so two stand in a row before "sheets": the end of 表, then the separator. The line breaks on
  // both sides make it match a whole line.
  EXPECT_NE(std::string::npos,
            settings.find("\r\nOutDir=" + above + kJapaneseFolder932 + "\\sheets\r\n"))
      << settings;
  RemoveTree(sheets);
}

// The same folder, run by a script.
TEST(PackageTest, UnpackedItRunsUnattended) {
  SKIP_WITHOUT_PACKAGE();
  if (TestMovieFolder().empty())
    GTEST_SKIP() << "PINDAREL_TEST_MOVIES is not set";
  const std::string folder = PackageFolder();
  const std::string sheet = folder + "\\scripted.bmp";
  // A sheet left by an earlier run would otherwise pass for this one's.
  DeleteFileA(sheet.c_str());
  ProgramCopy program(ProgramCopy::InPlace{}, folder);
  // The name and /bmp together give "scripted.bmp", the path held in "sheet".
  const ProgramResult result = program.Run(
      "/out:\"" + folder + "\" /name:scripted /bmp " + TestMovie("bars352.avi"), kRunTimeoutMs);
  EXPECT_EQ(0u, result.exitCode);
  // Compared whole, so the path must be the only line printed. It is expected in the same bytes as
  // "folder", not in the code page of the settings file.
  EXPECT_EQ(sheet + "\r\n", result.output);
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(0u, ReadWholeFile(sheet).find("BM"));
  // The archive test leaves only the settings file out of its listing, so a sheet left here would
  // make it fail on the next run.
  DeleteFileA(sheet.c_str());
}

}  // namespace
