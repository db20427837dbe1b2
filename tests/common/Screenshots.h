#pragma once

#include <windows.h>

// Screenshots for looking at the dialogs: scripts/screenshots.sh sets PINDAREL_SHOTS_DIR to a
// folder it watches and takes a picture of the screen whenever a request file appears there.

// True when a screenshot script is watching.
bool ScreenshotsWanted();

// Lets `area` (screen pixels) paint for paintMs, asks the watching script for a picture named
// `name` and keeps pumping messages until the picture is taken. 1 when it was taken, 0 otherwise.
// Another process's windows paint by themselves: no time need be given them.
constexpr DWORD kDefaultPaintMs = 400;
int TakeScreenshot(const char* name, const RECT& area, DWORD paintMs = kDefaultPaintMs);

// The window's rectangle with a margin, so that its edges show, kept on the screen.
RECT AroundWindow(HWND window);
