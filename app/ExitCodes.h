#pragma once

// The program's exit codes. A person's session ends with 0; an unattended run says with them
// whether it made what it was asked for.
constexpr int kExitEverySheetSaved = 0;
// Some sheet was not saved, or the run did not start (a warning said why), or the main dialog
// could not be made.
constexpr int kExitSheetNotSaved = 1;
constexpr int kExitBadCommandLine = 2;
// Another copy of the program is running; an unattended run cannot go on beside it.
constexpr int kExitAlreadyRunning = 3;
