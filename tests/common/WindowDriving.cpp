/*
 * Finds dialogs and controls by window class, reads their text and presses their buttons, so that
 * a test can drive a modal dialog. Such a dialog holds up the thread that shows it, so
 * WithDialogWatcher polls and acts from a second thread. The enumeration callbacks take a small
 * search struct through LPARAM and leave the window they find in it.
 */
#include "WindowDriving.h"

#include <thread>

#include "TestFiles.h"

namespace {

const char kDialogClass[] = "#32770";
const char kEditClass[] = "Edit";
constexpr int kTextSize = 2048;
constexpr int kClassNameSize = 64;
constexpr int kPollMs = 10;
// Controls of the system's open-file dialog.
constexpr int kFileNameBox = 0x47C;   // cmb13
constexpr int kFileNameEdit = 0x480;  // edt1, in the old-style layout

std::string ClassOf(HWND window) {
  char name[kClassNameSize] = "";
  GetClassNameA(window, name, sizeof(name));
  return name;
}

struct DialogSearch {
  HWND except;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  if (window != search->except && IsWindowVisible(window) && ClassOf(window) == kDialogClass) {
    search->found = window;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

struct ClassSearch {
  const char* className;
  HWND found;
};

BOOL CALLBACK FindClass(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ClassSearch*>(param);
  if (lstrcmpiA(ClassOf(window).c_str(), search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::string TextOf(HWND window) {
  char text[kTextSize] = "";
  GetWindowTextA(window, text, kTextSize);
  return text;
}

std::string ItemText(HWND dialog, int id) {
  char text[kTextSize] = "";
  GetDlgItemTextA(dialog, id, text, kTextSize);
  return text;
}

HWND FindChildOfClass(HWND parent, const char* className) {
  ClassSearch search = {className, nullptr};
  EnumChildWindows(parent, FindClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FileNameEdit(HWND dialog) {
  HWND box = GetDlgItem(dialog, kFileNameBox);
  // In the newer layout the edit field sits inside the combo box, at a depth that FindChildOfClass
  // need not know.
  if (box)
    return FindChildOfClass(box, kEditClass);
  return GetDlgItem(dialog, kFileNameEdit);
}

HWND WaitForDialog(DWORD threadId, HWND except, int timeoutMs) {
  // The time counted is the sum of the sleeps, not the clock. With a timeout of 0 no search is
  // made at all.
  for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
    DialogSearch search = {except, nullptr};
    EnumThreadWindows(threadId, FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found)
      return search.found;
    Sleep(kPollMs);
  }
  return nullptr;
}

void PressButton(HWND dialog, int id) {
  // Posting returns at once, so the caller is not held up while the dialog's thread handles the
  // click, even if that opens another dialog.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WithDialogWatcher(const std::function<void()>& show,
                       const std::function<void(HWND)>& act,
                       HWND except,
                       int timeoutMs) {
  const DWORD thread = GetCurrentThreadId();
  const std::string current = WorkingFolder();
  bool appeared = false;
  std::thread watcher([&] {
    HWND dialog = WaitForDialog(thread, except, timeoutMs);
    if (!dialog)
      return;
    appeared = true;
    act(dialog);
  });
  // The dialog must be made on this thread, because the watcher looks only through this thread's
  // windows.
  show();
  // The watcher uses locals of this function by reference, so it must end before they are read or
  // go away. If no dialog comes up, this waits out the timeout.
  watcher.join();
  SetCurrentDirectoryA(current.c_str());
  return appeared;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
