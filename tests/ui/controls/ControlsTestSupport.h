#pragma once
#include <windows.h>

#include <vector>

#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"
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
    UINT thumb;
    // What the bar itself reported as its drag position when the message arrived.
    int trackPos;
  };

  // 1 if the window was made.
  int Open();
  bool OnHScroll(UINT code, UINT thumb, HWND source) override;
  bool OnVScroll(UINT code, UINT thumb, HWND source) override;

  ScrollBarCtl* horizontalBar = nullptr;
  ScrollBarCtl* verticalBar = nullptr;
  TrackBarCtl* trackBar = nullptr;
  std::vector<Scroll> scrolls;
};
