// Pictures of a real run of Pindarel.exe for scripts/screenshots.sh and the start command without a
// display: the preview while it fills and once it is finished.
#include <windows.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/mainapp/ProgramCopy.h"
#include "tests/common/Screenshots.h"
#include "tests/common/TestFiles.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;

// The preview is another process's window, whose pixels this one cannot read under Wine: the
// picture is taken a while after the first title of the filling, when a few cells have landed.
constexpr DWORD kFillingShotDelayMs = 700;

void ShootFilling(HWND preview) {
  TakeScreenshot("run-filling", AroundWindow(preview), kFillingShotDelayMs);
}

TEST(Screenshots, ARealRunFillsThePreviewAndFinishes) {
  if (!ScreenshotsWanted())
    GTEST_SKIP() << "PINDAREL_SHOTS_DIR is not set";
  // The movie and the output folder; the test movie and the program's own folder by default.
  std::string movie = EnvironmentText("PINDAREL_SHOT_MOVIE");
  if (movie.empty())
    movie = TestMovie("bars320.mp4");
  if (movie.empty())
    GTEST_SKIP() << "neither PINDAREL_SHOT_MOVIE nor PINDAREL_TEST_MOVIES is set";
  ProgramCopy program("shots_run");
  ASSERT_TRUE(program.copied()) << ProgramPath();
  std::string out = EnvironmentText("PINDAREL_SHOT_OUT");
  if (out.empty())
    out = program.path();
  // A new user's settings, with the output folder chosen.
  ASSERT_TRUE(program.folder().WriteFile("Pindarel.ini", "[set]\r\nOutDir=" + out + "\r\n"));

  ASSERT_TRUE(program.Start("\"" + movie + "\""));
  HWND dialog = program.WaitForMainDialog();
  ASSERT_NE(nullptr, dialog);
  HWND finished = program.CreateAndWaitForFinish(dialog, kRunTimeoutMs, ShootFilling);
  ASSERT_NE(nullptr, finished);
  EXPECT_EQ(1, TakeScreenshot("run-finished", AroundWindow(finished)));

  // The sheet is named after the movie; the start command prints where it is.
  char title[MAX_PATH] = {};
  const std::string name = movie.substr(movie.rfind('\\') + 1);
  std::snprintf(title, sizeof(title), "%s", name.substr(0, name.rfind('.')).c_str());
  const std::string sheet = out + "\\" + title + ".jpg";
  EXPECT_EQ(0u, ReadWholeFile(sheet).find("\xFF\xD8\xFF")) << sheet;
  std::printf("sheet: %s\n", sheet.c_str());

  PostMessageA(finished, WM_CLOSE, 0, 0);
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(0u, program.WaitForExit());
}

}  // namespace
