#include "app/Application.h"

#include <commctrl.h>

#include <string>

#include "app/MainDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/MainAppTestSupport.h"

namespace {

// Not the program's own name: a Pindarel started by another test must not see this process.
const char kTestMutexName[] = "*Pindarel*mainapp-test*";

TEST(ApplicationTest, SecondInitializeWithTheSameNameIsRefused) {
  EXPECT_EQ(1, Application::Initialize(kTestMutexName));
  EXPECT_EQ(0, Application::Initialize(kTestMutexName));
  // The mutex was not closed: it still exists under its name.
  HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, kTestMutexName);
  EXPECT_NE(nullptr, existing);
  if (existing)
    CloseHandle(existing);
  // Without a name there is no check at all.
  EXPECT_EQ(1, Application::Initialize(nullptr));
  EXPECT_EQ(1, Application::Initialize(nullptr));
}

TEST(ApplicationTest, InitializeRegistersTheCommonControls) {
  Application::Initialize(nullptr);
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetClassInfoExA(nullptr, UPDOWN_CLASSA, &info));
  EXPECT_TRUE(GetClassInfoExA(nullptr, TRACKBAR_CLASSA, &info));
}

// The preview's window class is there once the windows are open, before any run makes the
// preview.
TEST(ApplicationTest, OpenRegistersThePreviewClass) {
  const std::string settings = TestProgramFolder() + "\\Pindarel.ini";
  DeleteFileA(settings.c_str());
  // An earlier test's Open may have registered it already: what is found must be this one's.
  UnregisterClassA("PindyPreview", GetModuleHandleA(nullptr));
  Application::Initialize(nullptr);
  Application app;
  ASSERT_EQ(1, app.Open(""));

  WNDCLASSEXA preview = {};
  preview.cbSize = sizeof(preview);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "PindyPreview", &preview));
  EXPECT_EQ(MAKEINTRESOURCEA(IDR_PREVIEW_MENU), preview.lpszMenuName);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), preview.hCursor);
  EXPECT_EQ(nullptr, preview.hbrBackground);
  EXPECT_EQ(0u, preview.style);
  EXPECT_NE(nullptr, preview.hIcon);

  app.mainDialog.Destroy();
  // The quit message the dialog's end posts would end the next test's loop.
  MSG quit;
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  DeleteFileA(settings.c_str());
}

// The settings file and the help file are found through it.

// Ends the loop by force when the dialog did not end it, so that a fault fails instead of hanging.
bool loopTimedOut = false;
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  loopTimedOut = true;
  PostQuitMessage(1);
}

TEST(ApplicationTest, MessageLoopHandsEscToTheDialogAndReturnsTheQuitCode) {
  const std::string settings = TestProgramFolder() + "\\Pindarel.ini";
  DeleteFileA(settings.c_str());
  Application::Initialize(nullptr);
  Application app;
  ASSERT_EQ(1, app.Open(""));
  HWND dialog = app.mainDialog.Hwnd();
  HWND edit = GetDlgItem(dialog, IDC_MAIN_INPUT_PATH);
  SetFocus(edit);
  // A typed character for the edit, then Esc, which the dialog handling of the loop turns into
  // the cancel command.
  PostMessageA(edit, WM_CHAR, 'x', 0);
  PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  loopTimedOut = false;
  const UINT kLimitMs = 10000;
  const UINT_PTR timer = SetTimer(nullptr, 0, kLimitMs, EndStuckLoop);

  const int code = app.RunMessageLoop();
  KillTimer(nullptr, timer);
  EXPECT_FALSE(loopTimedOut);
  EXPECT_EQ(0, code);
  EXPECT_FALSE(IsWindow(dialog));
  const std::string saved = ReadWholeFile(settings, kMissingFile);
  EXPECT_EQ(0u, saved.find("[set]\r\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("\r\nInFile=x\r\n")) << saved;
  if (IsWindow(dialog)) {
    DestroyWindow(dialog);
    // The quit message the dialog's end posts would end the next test's loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
  DeleteFileA(settings.c_str());
}

}  // namespace
