#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/window/Window.h"

class ScrollBarCtl;
class TrackBarCtl;

// A top-level window with its own scroll bars. Its scroll handlers pass every
// WM_HSCROLL/WM_VSCROLL to the wrapper named for that direction, as the program's own
// windows do, and record what the wrapper answered.
class HostWindow : public Window {
 public:
  struct Scroll {
    UINT message;
    UINT code;
    int result;
  };

  // 1 if the window was made.
  int Open();
  int OnHScroll(UINT code, UINT thumb, HWND source) override;
  int OnVScroll(UINT code, UINT thumb, HWND source) override;

  ScrollBarCtl* horizontalBar = nullptr;
  ScrollBarCtl* verticalBar = nullptr;
  TrackBarCtl* trackBar = nullptr;
  std::vector<Scroll> scrolls;
};

// A folder of its own under `base` (the working folder when null), removed with
// everything in it.
class TempFolder {
 public:
  explicit TempFolder(const char* name, const char* base = nullptr);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Full path of an entry inside the folder.
  std::string PathOf(const char* entry) const;
  // Writes a file with the given bytes; true on success.
  bool WriteFile(const char* entry, const std::string& bytes) const;
  std::string ReadFile(const char* entry) const;

  std::string path;
};

// Visible top-level dialog (#32770) of the thread other than `except`, or null after timeoutMs.
HWND WaitForDialog(DWORD threadId, HWND except, int timeoutMs);
// Presses the dialog button `id` the way a click does (BN_CLICKED to the dialog).
void PressButton(HWND dialog, int id);
// Window text, read with the ANSI function.
std::string TextOf(HWND window);
// Child window of `parent` of the given class (any depth), or null.
HWND FindChildOfClass(HWND parent, const char* className);
