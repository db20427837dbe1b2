#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "harness/ProgramTexts.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"

// Texts the program shows, in code page 932 (the shared ones are in ProgramTexts.h).
extern const char kNoFiles[];      // "ﾌｧｲﾙが一つもありません"
extern const char kNoMovies[];     // "動画ﾌｧｲﾙが一つもありません"
extern const char kStopText[];     // "中止(&S)"
extern const char kStopAllText[];  // "全て中止(&A)"
extern const char kCloseText[];    // "閉じる(&C)"

// A run's fields in the main dialog.
struct RunFields {
  bool folderMode = false;
  std::string input;
  std::string outputFolder;
  std::string imageName = "sheet";
  int width = 50;
  int height = 50;
  bool percent = false;
  int columns = 2;
  int rows = 2;
  bool jpeg = false;
};

// A worker that takes longer than this is taken as hung.
constexpr DWORD kRunTimeoutMs = 60000;

// Registers the preview window class once (Application::Open does it in the program).
void EnsurePreviewClass();

// Pumps until `done` holds or `timeoutMs` passed; the final value of `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// MF_GRAYED / MF_DISABLED / MF_ENABLED state of a command, -1 when it is missing.
int CommandState(HMENU menu, UINT command);
bool IsGrayed(HMENU menu, UINT command);

// Checks one standard warning box: exact text, default caption, OK only, warning icon, and
// task-modal (every probe window was disabled while it was up).
void ExpectWarningBox(const MessageBoxSeen& box, const char* text);
