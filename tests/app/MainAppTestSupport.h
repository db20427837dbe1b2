#pragma once
#include <windows.h>
// HDROP
#include <shellapi.h>

#include <string>
#include <vector>

#include "harness/ProgramTexts.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"

// A drop handle as the shell makes it: DROPFILES followed by the ANSI paths, each ended by a
// NUL, with one more NUL at the end. The receiver frees it with DragFinish.
HDROP MakeDrop(const std::vector<std::string>& paths);

// Handles what is waiting in this thread's queue, the dialog's keyboard messages first, as the
// program's message loop does, until nothing has come for quietMs.
void PumpMessages(HWND dialog, int quietMs);

// Checks of the standard warning box (no owner, default caption, OK, warning icon,
// task-modal: probe 0 must be a window of the showing thread).
void ExpectStandardWarning(const MessageBoxSeen& box, const std::string& text);
#define EXPECT_STANDARD_WARNING(box, text) \
  do {                                     \
    SCOPED_TRACE("standard warning");      \
    ExpectStandardWarning(box, text);      \
  } while (0)

// Texts the tests compare with, in code page 932.
extern const char kMovieFileLabel[];
extern const char kMovieFolderLabel[];
extern const char kImageNameMissing[];
extern const char kDropFolderPlease[];
extern const char kDropFilePlease[];
extern const char kForbiddenCharsText[];
extern const char kForbiddenCharsCaption[];
