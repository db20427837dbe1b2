#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Window text, read with the ANSI function.
std::string TextOf(HWND window);
// Text of a dialog item, read with the ANSI function.
std::string ItemText(HWND dialog, int id);
// Child window of `parent` of the given class (any depth, case ignored), or null.
HWND FindChildOfClass(HWND parent, const char* className);
// The file name field of the system's open-file dialog, in either layout.
HWND FileNameEdit(HWND dialog);

// Visible top-level dialog (#32770) of the thread other than `except`, or null after timeoutMs.
HWND WaitForDialog(DWORD threadId, HWND except, int timeoutMs);
// Presses the dialog button `id` the way a click does (BN_CLICKED to the dialog).
void PressButton(HWND dialog, int id);

// Runs `show` on this thread while a watcher thread waits for a dialog of this thread other
// than `except` and hands it to `act`. The open-file dialog may move the current folder, where
// the tests keep their folders; it is put back. True when a dialog came up within timeoutMs.
bool WithDialogWatcher(const std::function<void()>& show,
                       const std::function<void(HWND)>& act,
                       HWND except,
                       int timeoutMs);

// Handles every message waiting in this thread's queue.
void PumpMessages();
