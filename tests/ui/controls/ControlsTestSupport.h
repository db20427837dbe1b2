#pragma once
#include <windows.h>

#include <vector>

#include "gtest/gtest.h"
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

// A test with a host window open for its controls, destroyed at its end.
class HostWindowTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Open()); }
  void TearDown() override { DestroyWindow(host.Hwnd()); }

  HostWindow host;
};

// The two commands of MakeMenu's popup menu, in this order.
constexpr UINT kFirstCommand = 40004;
constexpr UINT kSecondCommand = 40005;

// A popup menu of two unchecked commands; the caller owns it.
HMENU MakeMenu();
// Whether the menu's item of `command` is checked.
bool Checked(HMENU menu, UINT command);
