#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/ProgramTexts.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"

// Texts the program shows, in code page 932 (the shared ones are in ProgramTexts.h).
extern const char kNoFiles[];      // "ﾌｧｲﾙが一つもありません"
extern const char kNoMovies[];     // "動画ﾌｧｲﾙが一つもありません"
extern const char kStopText[];     // "中止(&S)"
extern const char kStopAllText[];  // "全て中止(&A)"
extern const char kCloseText[];    // "閉じる(&C)"

// The main dialog from its real template, made once per process, hidden, with a run's fields.
void EnsureMainDialog();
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
void SetRunFields(const RunFields& fields);

// Registers the preview window class once (the main dialog's start-up does it in the program).
void EnsurePreviewClass();

// Pumps until `done` holds or `timeoutMs` passed; the final value of `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// The settings and run values a test may change, put back as they were.
class SavedRunState {
 public:
  SavedRunState();
  ~SavedRunState();
  SavedRunState(const SavedRunState&) = delete;
  SavedRunState& operator=(const SavedRunState&) = delete;

 private:
  uint16_t optionFlags_;
  uint16_t dirFlag_;
  uint16_t dirExFlag_;
  uint16_t dirCol_;
  int32_t dirStartNo_;
  int32_t prevWndW_;
  int32_t prevWndH_;
  std::string dirExtName_;
};

// Ends a preview window left over by a failed test, so that the next one starts clean.
void DestroyLeftoverPreview();

// MF_GRAYED / MF_DISABLED / MF_ENABLED state of a command, -1 when it is missing.
int CommandState(HMENU menu, UINT command);
bool IsGrayed(HMENU menu, UINT command);

// Checks one standard warning box: exact text, default caption, OK only, warning icon, and
// task-modal (every probe window was disabled while it was up).
void ExpectWarningBox(const MessageBoxSeen& box, const char* text);
