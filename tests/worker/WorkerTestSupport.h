#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/ProgramTexts.h"
#include "tests/common/TestFiles.h"

class DibImage;

// Texts the worker shows, in code page 932 (the shared ones are in ProgramTexts.h).
extern const char kFillingTitleHead[];  // "出力中..."
extern const char kSavedTitleHead[];    // "出力完了 "
extern const char kUnsupportedFormat[];  // "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです"
extern const char kNoVideo[];            // "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません"

// What the main dialog holds for one run; the worker reads these fields.
struct WorkerFields {
  std::string input;  // the movie, or in a folder run its folder
  std::string outputFolder;
  std::string imageName = "sheet";
  bool jpeg = false;
  int width = 50;
  int height = 50;
  bool percent = true;
  bool keepAspect = false;
  int columns = 2;
  int rows = 1;
  bool timeWindow = false;
  int effect = 0;  // combo box selection; -1 for none
};

// What one worker did, as the preview window and the message boxes saw it.
struct WorkerRun {
  bool ended = false;     // the thread returned within the time limit
  int finishedCount = 0;  // WM_JOB_FINISHED messages that arrived
  WPARAM saved = 0;       // wParam of the last one
  LPARAM finishedLParam = 0;
  std::vector<std::string> titles;  // every title the preview window was given, in order
  std::vector<int> paintedRows;     // vertical scroll position at every paint
  std::vector<MessageBoxSeen> boxes;
};

// The real main dialog (template 101, hidden, effect list filled as at start-up) and the real
// preview window, shown, made once per process. The preview window's messages are watched:
// WM_JOB_FINISHED is recorded and kept from run control, which would end the run and free the
// sheet the tests look at.
void PrepareWindows();
void SetFields(const WorkerFields& fields);
// Runs CaptureWorker on its own thread to its end while this thread handles the windows'
// messages; message boxes are answered with `answer`. `onPaint` runs on this thread at every
// paint of the preview window.
WorkerRun RunWorker(int answer = IDOK, std::function<void()> onPaint = {});

// The frame number a cell's barcode shows, -1 when a bar is neither clearly black nor white.
// The rectangle is the drawn picture of the cell, in sheet pixels from the top-left corner.
int ReadFrameNumber(const DibImage& sheet, const RECT& picture);
// The field below the barcode has the clip's orange-red, in the sheet's blue-green-red bytes.
bool HasClipColourBelow(const DibImage& sheet, const RECT& picture);
// Every byte of the rectangle is 0.
bool IsBlack(const DibImage& sheet, const RECT& area);
// The frame shown at the middle of cell k of n, for the 2-second, 25-frame clips.
int ExpectedFrame(int cell, int cellCount);
// The same with the time window from `startSeconds` to the end.
int ExpectedFrameInWindow(int cell, int cellCount, int startSeconds);

// Checks a warning box from the worker: exact text, default caption, no owner, OK only, warning
// icon, shown by another thread than this one, and the preview window left usable.
void ExpectWorkerWarning(const MessageBoxSeen& box, const std::string& text);
