/*
 * Supports the control tests with a host window that routes scroll messages to control wrappers, a
 * temporary folder, and helpers that find and drive dialogs. A test opens a HostWindow, points its
 * bar members at wrappers and reads `scrolls` to see which messages were handled and with what
 * result. Dialog helpers poll a thread's windows and post clicks, so they can be used from a
 * thread other than the dialog's.
 */
#include "tests/controls/ControlsTestSupport.h"

#include "ui/controls/ScrollBarCtl.h"
#include "ui/controls/TrackBarCtl.h"

namespace {
const char kHostClass[] = "PindarelControlsHost";
const int kHostWidth = 400;
const int kHostHeight = 300;
const int kPollMs = 20;

// A track bar sends the same WM_HSCROLL and WM_VSCROLL as a scroll bar, so the source window
// decides: the track bar's own messages go to it, the rest to the bar for that direction. With no
// taker the answer is 0 and nothing is recorded; otherwise it is 1, whatever the wrapper answered.
int Forward(HostWindow& host, UINT message, ScrollBarCtl* bar, UINT code, UINT thumb, HWND source) {
  int result;
  if (host.trackBar && source == host.trackBar->hwnd)
    result = host.trackBar->HandleScroll(code, thumb, source);
  else if (bar)
    result = bar->HandleScroll(code, thumb, source);
  else
    return 0;
  host.scrolls.push_back({message, code, result});
  return 1;
}

struct DialogSearch {
  HWND except;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  // Fifteen characters and the end mark are enough: a longer class name is cut short but still
  // cannot equal "#32770".
  char className[16] = {};
  GetClassNameA(window, className, sizeof(className));
  if (window != search->except && IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0) {
    search->found = window;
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
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  // Window class names ignore case, so "EDIT" finds an "Edit" control.
  if (lstrcmpiA(className, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      // These name the folder itself and its parent; recursing into them would leave the tree
      // being deleted.
      if (name == "." || name == "..")
        continue;
      std::string full = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  // Removes only an empty folder, so the contents go first and the search handle is closed by now.
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

int HostWindow::Open() {
  // The static makes registration happen on the first call only, and later windows share the
  // class. A failed first try is remembered too, as 0. COLOR_WINDOW + 1 is the Windows way to name
  // a system colour in place of a brush.
  static ATOM atom =
      RegisterWindowClass(kHostClass, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0);
  if (!atom)
    return 0;
  return Create(0, kHostClass, "host", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 0, 0,
                kHostWidth, kHostHeight, nullptr, nullptr);
}

int HostWindow::OnHScroll(UINT code, UINT thumb, HWND source) {
  return Forward(*this, WM_HSCROLL, horizontalBar, code, thumb, source);
}

int HostWindow::OnVScroll(UINT code, UINT thumb, HWND source) {
  return Forward(*this, WM_VSCROLL, verticalBar, code, thumb, source);
}

TempFolder::TempFolder(const char* name, const char* base) {
  // Declared outside the `if` because `base` may point into it until the path is built.
  char current[MAX_PATH] = {};
  if (!base) {
    GetCurrentDirectoryA(MAX_PATH, current);
    base = current;
  }
  path = std::string(base) + "\\" + name;
  RemoveTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  RemoveTree(path);
}

std::string TempFolder::PathOf(const char* entry) const {
  return path + "\\" + entry;
}

bool TempFolder::WriteFile(const char* entry, const std::string& bytes) const {
  HANDLE file = CreateFileA(PathOf(entry).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  // The `::` is needed: inside the class, plain WriteFile would name this method and not the Win32
  // function.
  BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string TempFolder::ReadFile(const char* entry) const {
  HANDLE file = CreateFileA(PathOf(entry).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  // A successful read of 0 bytes marks the end of the file.
  while (::ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

HWND WaitForDialog(DWORD threadId, HWND except, int timeoutMs) {
  // The limit counts sleeps of 20 ms: a timeout of 100 gives five searches.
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
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

HWND FindChildOfClass(HWND parent, const char* className) {
  ClassSearch search = {className, nullptr};
  EnumChildWindows(parent, FindClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
