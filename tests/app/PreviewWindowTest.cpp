#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "PreviewTestSupport.h"
#include "app/AppSettings.h"
#include "app/PreviewWindow.h"
#include "app/RunControl.h"
#include "app/RunEventRelay.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "resources/resource.h"

namespace {

constexpr int kSmallWidth = 100;
constexpr int kSmallHeight = 50;
constexpr int kLargeWidth = 900;
constexpr int kLargeHeight = 700;

RECT WorkArea() {
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// A colour that tells which sheet pixel it came from (x and y below 4096).
COLORREF PatternColour(int x, int y) {
  return RGB(((x >> 8) << 4) | (y >> 8), y & 0xFF, x & 0xFF);
}

void FillSheet(DibImage& sheet, COLORREF (*colourAt)(int, int)) {
  for (int y = 0; y < sheet.Height(); ++y) {
    for (int x = 0; x < sheet.Width(); ++x) {
      BYTE* pixel = sheet.PixelAddress(x, y);
      const COLORREF colour = colourAt(x, y);
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
    }
  }
}

SCROLLINFO BarInfo(HWND window, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  return info;
}

bool BarDisabled(HWND window, LONG object) {
  SCROLLBARINFO info = {};
  info.cbSize = sizeof(info);
  GetScrollBarInfo(window, object, &info);
  return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
}

bool BarVisible(HWND window, LONG object) {
  SCROLLBARINFO info = {};
  info.cbSize = sizeof(info);
  GetScrollBarInfo(window, object, &info);
  return (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

bool HasUpdateRegion(HWND window) {
  RECT rect;
  return GetUpdateRect(window, &rect, FALSE) != 0;
}

std::string MenuText(HMENU menu, UINT position) {
  char text[64] = "";
  GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
  return text;
}

class PreviewWindowTest : public AppFixture {
 protected:
  // The run's sheet at w x h, every pixel in its pattern colour; w or h 0 leaves none.
  void MakeSheet(int w, int h) {
    SheetCanvas& sheet = app.run.Sheet();
    sheet.Release();
    if (w == 0 || h == 0)
      return;
    ASSERT_TRUE(sheet.CreateBlack(w, h));
    FillSheet(sheet.Image(), PatternColour);
  }

  // The preview window on its own, without a run, hidden, at `width` x `height`.
  void MakePreview(int width, int height) {
    app.settings.PrevWndW = width;
    app.settings.PrevWndH = height;
    ASSERT_EQ(1, app.previewWindow.CreateHidden(app.run.Relay().Hwnd(), app.run.Sheet(), false));
  }

  // A run over a folder of one file that is no movie, or over that file alone: its worker is
  // over at once. A folder run's failure stays unseen; a file run's needs an answerer.
  void StartFailingRun(bool folderRun, const TestFolder& movies, const TestFolder& output) {
    app.settings.OptionFlags = kQuietFolderErrors;
    RunFields fields;
    fields.folderMode = folderRun;
    fields.input = folderRun ? movies.path : movies.PathOf("a.avi");
    fields.outputFolder = output.path;
    SetRunFields(fields);
    PressCreate();
  }

  SIZE ClientSize() const {
    SIZE size;
    return app.previewWindow.ClientSize(size);
  }
};

TEST_F(PreviewWindowTest, CreationClampsTheStoredSizeToTheWorkAreaAndMakesAHiddenWindow) {
  const RECT area = WorkArea();
  const int workWidth = area.right - area.left;
  const int workHeight = area.bottom - area.top;
  struct Row {
    const char* label;
    int width, height;
    int expectedWidth, expectedHeight;
  };
  const Row rows[] = {
      {"defaults", 500, 300, 500, 300},
      {"too wide", 5000, 300, workWidth, 300},
      {"too tall", 500, 5000, 500, workHeight},
      {"exactly the work area", workWidth, workHeight, workWidth, workHeight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    MakePreview(row.width, row.height);
    EXPECT_EQ(row.expectedWidth, app.settings.PrevWndW);
    EXPECT_EQ(row.expectedHeight, app.settings.PrevWndH);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(preview(), &rect));
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(row.expectedWidth, rect.right - rect.left);
    EXPECT_EQ(row.expectedHeight, rect.bottom - rect.top);
    EXPECT_FALSE(IsWindowVisible(preview()));
    char title[64] = "";
    GetWindowTextA(preview(), title, sizeof(title));
    EXPECT_STREQ(kStartingTitle, title);
    char className[64] = "";
    GetClassNameA(preview(), className, sizeof(className));
    EXPECT_STREQ("PindyPreview", className);
    const LONG_PTR style = GetWindowLongPtrA(preview(), GWL_STYLE);
    const LONG_PTR wanted = WS_POPUP | WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
    EXPECT_EQ(wanted, style & wanted);
    EXPECT_EQ(nullptr, GetParent(preview()));
    EXPECT_EQ(0, GetWindowLongPtrA(preview(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    DestroyWindow(preview());
  }
}

// Read while the worker's finish is held back, so the run is still going on.
TEST_F(PreviewWindowTest, MenuHasTheThreeCommandsWithStopAllOnlyInFolderRuns) {
  TestFolder movies("preview_menu");
  ASSERT_TRUE(movies.MakeFile("a.avi"));
  TestFolder output("preview_menu_out");
  // The folder run first: the file run after it must not keep its stop-all command.
  for (bool folderRun : {true, false}) {
    SCOPED_TRACE(folderRun ? "folder run" : "file run");
    MessageBoxAnswerer answerer(IDOK);
    StartFailingRun(folderRun, movies, output);
    ASSERT_NE(nullptr, preview());
    ASSERT_TRUE(WaitForFinishQueued());
    HMENU menu = GetMenu(preview());
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(3, GetMenuItemCount(menu));
    EXPECT_EQ(IDM_PREVIEW_STOP, static_cast<int>(GetMenuItemID(menu, 0)));
    EXPECT_EQ(IDM_PREVIEW_STOP_ALL, static_cast<int>(GetMenuItemID(menu, 1)));
    EXPECT_EQ(IDM_PREVIEW_CLOSE, static_cast<int>(GetMenuItemID(menu, 2)));
    EXPECT_EQ(kStopText, MenuText(menu, 0));
    EXPECT_EQ(kStopAllText, MenuText(menu, 1));
    EXPECT_EQ(kCloseText, MenuText(menu, 2));
    EXPECT_EQ(MF_ENABLED, CommandState(menu, IDM_PREVIEW_STOP));
    EXPECT_EQ(folderRun ? MF_ENABLED : MF_GRAYED, CommandState(menu, IDM_PREVIEW_STOP_ALL));
    EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_CLOSE));
    EXPECT_TRUE(IsGrayed(GetSystemMenu(preview(), FALSE), SC_CLOSE));
    ASSERT_TRUE(PumpUntilRunOver());
    app.previewWindow.Destroy();
  }
}

TEST_F(PreviewWindowTest, ScrollRangesFollowTheSheetAndTheClientArea) {
  struct Row {
    const char* label;
    int width, height;
  };
  const Row rows[] = {
      {"no sheet", 0, 0},
      {"smaller than the client area", kSmallWidth, kSmallHeight},
      {"larger both ways", kLargeWidth, kLargeHeight},
      {"wide and short", kLargeWidth, kSmallHeight},
      {"narrow and tall", kSmallWidth, kLargeHeight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    MakeSheet(row.width, row.height);
    MakePreview(500, 300);
    const SIZE client = ClientSize();
    const SCROLLINFO horizontal = BarInfo(preview(), SB_HORZ);
    const SCROLLINFO vertical = BarInfo(preview(), SB_VERT);
    EXPECT_EQ(0, horizontal.nMin);
    EXPECT_EQ(0, vertical.nMin);
    if (row.width > 0) {
      EXPECT_EQ(row.width - 1, horizontal.nMax);
      EXPECT_EQ(row.height - 1, vertical.nMax);
    } else {
      // An empty range (0 to -1) is stored as 0 to 0.
      EXPECT_GE(0, horizontal.nMax);
      EXPECT_GE(0, vertical.nMax);
    }
    // The system cuts a page to the length of the range.
    EXPECT_EQ(static_cast<UINT>(std::min<LONG>(client.cx, std::max(row.width, 1))),
              horizontal.nPage);
    EXPECT_EQ(static_cast<UINT>(std::min<LONG>(client.cy, std::max(row.height, 1))),
              vertical.nPage);
    // A bar that is not needed stays in place, disabled.
    EXPECT_TRUE(BarVisible(preview(), OBJID_HSCROLL));
    EXPECT_TRUE(BarVisible(preview(), OBJID_VSCROLL));
    EXPECT_EQ(row.width <= client.cx, BarDisabled(preview(), OBJID_HSCROLL));
    EXPECT_EQ(row.height <= client.cy, BarDisabled(preview(), OBJID_VSCROLL));
    DestroyWindow(preview());
  }
}

TEST_F(PreviewWindowTest, ScrollToRowSetsTheClampedPositionAndInvalidates) {
  MakeSheet(kSmallWidth, kLargeHeight);
  MakePreview(500, 300);
  // A hidden window has no update region to look at.
  app.previewWindow.Show(SW_SHOWNORMAL);
  const SIZE client = ClientSize();
  const int lastTop = kLargeHeight - client.cy;
  struct Row {
    int y;
    int expected;
  };
  const Row rows[] = {{100, 100}, {5000, lastTop}, {lastTop, lastTop}, {-5, 0}, {0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "y " << row.y);
    ValidateRect(preview(), nullptr);
    app.previewWindow.ScrollToRow(row.y);
    EXPECT_EQ(row.expected, BarInfo(preview(), SB_VERT).nPos);
    EXPECT_EQ(row.expected, app.previewWindow.verticalBar.GetPos());
    EXPECT_TRUE(HasUpdateRegion(preview()));
  }
  EXPECT_EQ(0, BarInfo(preview(), SB_HORZ).nPos);
}

// The worker waits after every cell until the preview has painted it: run control, told of the
// cell through its relay, has the preview paint at once and then lets the worker go on, so no
// cell waits the whole pause for nothing.
TEST_F(PreviewWindowTest, ANewCellIsPaintedAtOnceAndReleasesTheWorker) {
  MakeSheet(kSmallWidth, kSmallHeight);
  MakePreview(500, 300);
  app.previewWindow.Show(SW_SHOWNORMAL);
  const HANDLE painted = app.run.CellPaintedEvent();
  ASSERT_NE(nullptr, painted);
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(testing::Message() << "cell " << cell);
    ValidateRect(preview(), nullptr);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(painted, 0));
    SendMessageA(relay(), WM_SHEET_CELL, 0, 0);
    // Painted within the message, not left for a later WM_PAINT.
    EXPECT_FALSE(HasUpdateRegion(preview()));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(painted, 0));
  }
}

TEST_F(PreviewWindowTest, ScrollMessagesMoveTheirOwnBarAndRepaint) {
  MakeSheet(kLargeWidth, kLargeHeight);
  MakePreview(500, 300);
  app.previewWindow.Show(SW_SHOWNORMAL);
  const SIZE client = ClientSize();
  struct Row {
    const char* label;
    UINT message;
    int bar;
    int start;
    WORD code;
    WORD thumb;
    int expected;
  };
  const int lastLeft = kLargeWidth - client.cx;
  const int lastTop = kLargeHeight - client.cy;
  const Row rows[] = {
      {"line right", WM_HSCROLL, SB_HORZ, 0, SB_LINEDOWN, 0, 1},
      {"line left at 0", WM_HSCROLL, SB_HORZ, 0, SB_LINEUP, 0, 0},
      {"page down", WM_VSCROLL, SB_VERT, 10, SB_PAGEDOWN, 0, 10 + client.cy},
      {"page right past the end", WM_HSCROLL, SB_HORZ, lastLeft - 3, SB_PAGEDOWN, 0, lastLeft},
      {"thumb track", WM_HSCROLL, SB_HORZ, 0, SB_THUMBTRACK, 123, 123},
      {"right end", WM_HSCROLL, SB_HORZ, 0, SB_BOTTOM, 0, lastLeft},
      {"line down", WM_VSCROLL, SB_VERT, 5, SB_LINEDOWN, 0, 6},
      {"page up", WM_VSCROLL, SB_VERT, 5, SB_PAGEUP, 0, 0},
      {"thumb position", WM_VSCROLL, SB_VERT, 0, SB_THUMBPOSITION, 77, 77},
      {"top", WM_VSCROLL, SB_VERT, 200, SB_TOP, 0, 0},
      {"bottom", WM_VSCROLL, SB_VERT, 0, SB_BOTTOM, 0, lastTop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetScrollPos(preview(), row.bar, row.start, TRUE);
    const int other = row.bar == SB_HORZ ? SB_VERT : SB_HORZ;
    const int otherBefore = BarInfo(preview(), other).nPos;
    ValidateRect(preview(), nullptr);
    SendMessageA(preview(), row.message, MAKEWPARAM(row.code, row.thumb), 0);
    EXPECT_EQ(row.expected, BarInfo(preview(), row.bar).nPos);
    EXPECT_EQ(otherBefore, BarInfo(preview(), other).nPos);
    EXPECT_TRUE(HasUpdateRegion(preview()));
  }

  // A scroll message from a scroll bar control is not for the window's own bars.
  HWND control = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 0, 50, 10, preview(),
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, control);
  SetScrollPos(preview(), SB_HORZ, 40, TRUE);
  ValidateRect(preview(), nullptr);
  SendMessageA(preview(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
               reinterpret_cast<LPARAM>(control));
  EXPECT_EQ(40, BarInfo(preview(), SB_HORZ).nPos);
  EXPECT_FALSE(HasUpdateRegion(preview()));
}

// Maximising and restoring change the client size without WM_SIZING; the pages must follow
// all the same, or the last part of the sheet can no longer be scrolled to.
TEST_F(PreviewWindowTest, EverySizeChangeRecomputesThePages) {
  // Larger than the work area, so that no page is cut to the length of its range.
  MakeSheet(2000, 1500);
  MakePreview(500, 300);
  app.previewWindow.Show(SW_SHOWNORMAL);
  struct Row {
    const char* label;
    int showCommand;  // 0: SetWindowPos to 640 x 420
  };
  const Row rows[] = {
      // No WM_SIZING comes with these two.
      {"maximised", SW_MAXIMIZE},
      {"restored", SW_RESTORE},
      // Nor with a program's resize.
      {"resized by a program", 0},
      {"maximised again", SW_MAXIMIZE},
      {"restored again", SW_RESTORE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const SIZE before = ClientSize();
    if (row.showCommand)
      ShowWindow(preview(), row.showCommand);
    else
      SetWindowPos(preview(), nullptr, 0, 0, 640, 420, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(row.showCommand == SW_MAXIMIZE, IsZoomed(preview()) != 0);
    const SIZE after = ClientSize();
    ASSERT_TRUE(before.cx != after.cx || before.cy != after.cy) << "the size did not change";
    EXPECT_EQ(static_cast<UINT>(after.cx), BarInfo(preview(), SB_HORZ).nPage);
    EXPECT_EQ(static_cast<UINT>(after.cy), BarInfo(preview(), SB_VERT).nPage);
    EXPECT_EQ(1999, BarInfo(preview(), SB_HORZ).nMax);
    EXPECT_EQ(1499, BarInfo(preview(), SB_VERT).nMax);
  }
}

TEST_F(PreviewWindowTest, DraggingABorderRecomputesTheRangesAndRepaints) {
  MakeSheet(kLargeWidth, kLargeHeight);
  MakePreview(500, 300);
  app.previewWindow.Show(SW_SHOWNORMAL);
  // A new sheet the window has not been told of: only the drag can bring its ranges.
  MakeSheet(kLargeWidth + 100, kLargeHeight + 50);
  ASSERT_EQ(kLargeWidth - 1, BarInfo(preview(), SB_HORZ).nMax);
  const SIZE client = ClientSize();

  ValidateRect(preview(), nullptr);
  RECT dragged = {0, 0, 640, 420};
  SendMessageA(preview(), WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_EQ(static_cast<UINT>(client.cx), BarInfo(preview(), SB_HORZ).nPage);
  EXPECT_EQ(static_cast<UINT>(client.cy), BarInfo(preview(), SB_VERT).nPage);
  EXPECT_EQ(kLargeWidth + 99, BarInfo(preview(), SB_HORZ).nMax);
  EXPECT_EQ(kLargeHeight + 49, BarInfo(preview(), SB_VERT).nMax);
  EXPECT_TRUE(HasUpdateRegion(preview()));
  // The proposed rectangle is left as the user dragged it.
  EXPECT_EQ(640, dragged.right);
  EXPECT_EQ(420, dragged.bottom);
}

// Paints on the screen and reads the pixels back through the window's own device context.
class PreviewPaintTest : public PreviewWindowTest {
 protected:
  void ShowAndPaint(UINT flags) {
    app.previewWindow.Show(SW_SHOWNORMAL);
    RedrawWindow(preview(), nullptr, nullptr, flags | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
  }

  COLORREF PixelAt(int x, int y) {
    HDC dc = GetDC(preview());
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(preview(), dc);
    return colour;
  }

  void FillClient(const RECT& rect, COLORREF colour) {
    HDC dc = GetDC(preview());
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    ReleaseDC(preview(), dc);
  }

  RECT Client() {
    RECT rect;
    GetClientRect(preview(), &rect);
    return rect;
  }
};

TEST_F(PreviewPaintTest, DrawsTheSheetFromTheScrollPositions) {
  MakeSheet(kLargeWidth, kLargeHeight);
  MakePreview(500, 300);
  const RECT client = Client();
  struct Row {
    int hpos, vpos;
  };
  const Row rows[] = {{0, 0}, {37, 53}, {kLargeWidth, kLargeHeight}};
  for (const Row& row : rows) {
    SetScrollPos(preview(), SB_HORZ, row.hpos, TRUE);
    SetScrollPos(preview(), SB_VERT, row.vpos, TRUE);
    ShowAndPaint(RDW_ERASE);
    const int hpos = app.previewWindow.horizontalBar.GetPos();
    const int vpos = app.previewWindow.verticalBar.GetPos();
    SCOPED_TRACE(testing::Message() << "positions " << hpos << ", " << vpos);
    const POINT points[] = {{0, 0},
                            {10, 20},
                            {client.right - 1, 0},
                            {0, client.bottom - 1},
                            {client.right - 1, client.bottom - 1},
                            {client.right / 2, client.bottom / 3}};
    for (const POINT& point : points) {
      SCOPED_TRACE(testing::Message() << "client " << point.x << ", " << point.y);
      EXPECT_EQ(PatternColour(point.x + hpos, point.y + vpos), PixelAt(point.x, point.y));
    }
  }
}

TEST_F(PreviewPaintTest, ErasingPaintsTheMarginsInTheFaceColour) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Row {
    const char* label;
    int width, height;
  };
  const Row rows[] = {{"small sheet", kSmallWidth, kSmallHeight}, {"no sheet", 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    MakeSheet(row.width, row.height);
    MakePreview(500, 300);
    const RECT client = Client();
    ShowAndPaint(RDW_ERASE);
    struct Probe {
      int x, y;
      bool inSheet;
    };
    const Probe probes[] = {
        {0, 0, row.width > 0},
        {kSmallWidth - 1, kSmallHeight - 1, row.width > 0},
        {kSmallWidth, 0, false},
        {0, kSmallHeight, false},
        {client.right - 1, client.bottom - 1, false},
        {kSmallWidth + 5, kSmallHeight + 5, false},
    };
    for (const Probe& probe : probes) {
      SCOPED_TRACE(testing::Message() << "client " << probe.x << ", " << probe.y);
      EXPECT_EQ(probe.inSheet ? PatternColour(probe.x, probe.y) : face, PixelAt(probe.x, probe.y));
    }
    DestroyWindow(preview());
  }
}

TEST_F(PreviewPaintTest, APaintWithoutErasingDrawsOnlyTheSheet) {
  const COLORREF red = RGB(255, 0, 0);
  MakeSheet(kSmallWidth, kSmallHeight);
  MakePreview(500, 300);
  const RECT client = Client();
  ShowAndPaint(RDW_ERASE);
  FillClient(client, red);
  app.previewWindow.InvalidateAll();
  UpdateWindow(preview());
  EXPECT_EQ(PatternColour(3, 4), PixelAt(3, 4));
  EXPECT_EQ(red, PixelAt(kSmallWidth + 10, 10));
  EXPECT_EQ(red, PixelAt(10, kSmallHeight + 10));

  // The worker's repaint with erasing brings the margins back.
  app.previewWindow.Invalidate(nullptr, 1);
  UpdateWindow(preview());
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelAt(kSmallWidth + 10, 10));
}

COLORREF NewSheetColour(int, int) {
  return RGB(0, 0, 200);
}

// Paints keep coming while another thread frees and makes the sheet again and again, at
// changing sizes, as a folder run's worker does for every movie: a paint never draws from a
// sheet half made or already freed.
TEST_F(PreviewPaintTest, PaintsWhileTheSheetIsBeingReplacedDrawAWholeSheet) {
  MakeSheet(kSmallWidth, kSmallHeight);
  MakePreview(500, 300);
  ShowAndPaint(RDW_ERASE);
  ASSERT_EQ(PatternColour(20, 10), PixelAt(20, 10));

  // Counted, not timed: on one core the two threads take turns, on many they overlap.
  constexpr int kAtLeast = 20;
  constexpr DWORD kLimitMs = 60000;
  std::atomic<bool> stop{false};
  std::atomic<int> replaced{0};
  SheetCanvas& sheet = app.run.Sheet();
  std::thread worker([&] {
    for (int i = 0; !stop.load(); ++i) {
      sheet.Release();
      sheet.CreateBlack(kSmallWidth + (i % 2) * kLargeWidth, kSmallHeight + (i % 3) * 200);
      replaced.fetch_add(1);
    }
    sheet.CreateBlack(kSmallWidth, kSmallHeight);
    FillSheet(sheet.Image(), NewSheetColour);
  });
  const DWORD start = GetTickCount();
  int paints = 0;
  while ((paints < kAtLeast || replaced.load() < kAtLeast) && GetTickCount() - start < kLimitMs) {
    app.previewWindow.InvalidateAll();
    UpdateWindow(preview());
    ++paints;
    // What was drawn came from a black sheet or the first one.
    const COLORREF seen = PixelAt(20, 10);
    if (seen != RGB(0, 0, 0) && seen != PatternColour(20, 10) && seen != GetSysColor(COLOR_BTNFACE))
      ADD_FAILURE() << "paint " << paints << " drew " << std::hex << seen;
  }
  stop = true;
  worker.join();
  app.previewWindow.InvalidateAll();
  UpdateWindow(preview());
  EXPECT_EQ(NewSheetColour(20, 10), PixelAt(20, 10));
  EXPECT_LE(kAtLeast, paints);
  EXPECT_LE(kAtLeast, replaced.load());
}

TEST_F(PreviewWindowTest, StopCommandsStoreTheLastRequest) {
  TestFolder movies("preview_stop");
  ASSERT_TRUE(movies.MakeFile("a.avi"));
  TestFolder output("preview_stop_out");
  struct Row {
    const char* label;
    std::vector<UINT> commands;
    StopRequest expected;
  };
  const Row rows[] = {
      {"stop", {IDM_PREVIEW_STOP}, StopRequest::kCurrentMovie},
      {"stop all", {IDM_PREVIEW_STOP_ALL}, StopRequest::kAll},
      {"stop twice", {IDM_PREVIEW_STOP, IDM_PREVIEW_STOP}, StopRequest::kCurrentMovie},
      {"stop, then stop all", {IDM_PREVIEW_STOP, IDM_PREVIEW_STOP_ALL}, StopRequest::kAll},
      {"stop all, then stop", {IDM_PREVIEW_STOP_ALL, IDM_PREVIEW_STOP}, StopRequest::kCurrentMovie},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Every row in a folder run of its own, its worker's finish held back.
    StartFailingRun(true, movies, output);
    ASSERT_NE(nullptr, preview());
    ASSERT_TRUE(WaitForFinishQueued());
    // A new run starts without the last one's request.
    EXPECT_EQ(StopRequest::kNone, app.run.StopRequest());
    for (UINT command : row.commands)
      PressPreviewCommand(command);
    EXPECT_EQ(row.expected, app.run.StopRequest());
    EXPECT_TRUE(IsWindow(preview()));
    // A command of no menu of this window changes nothing.
    PressPreviewCommand(IDM_EXIT);
    EXPECT_EQ(row.expected, app.run.StopRequest());
    EXPECT_TRUE(IsWindow(preview()));
    ASSERT_TRUE(PumpUntilRunOver());
    app.previewWindow.Destroy();
  }
}

TEST_F(PreviewWindowTest, ClosingStoresTheSizeFreesTheSheetAndShowsTheMainDialog) {
  TestFolder movies("preview_close");
  TestFolder output("preview_close_out");
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES is not set";
  ASSERT_TRUE(movies.CopyIn(TestMovie("bars352.avi"), "a.avi"));
  for (bool folderRun : {false, true}) {
    SCOPED_TRACE(folderRun ? "folder run" : "file run");
    RunFields fields;
    fields.folderMode = folderRun;
    fields.input = folderRun ? movies.path : movies.PathOf("a.avi");
    fields.outputFolder = output.path;
    fields.columns = 1;
    fields.rows = 1;
    SetRunFields(fields);
    PressCreate();
    ASSERT_TRUE(PumpUntilRunOver());
    ASSERT_TRUE(RunEnded());
    const HWND first = preview();
    const HWND queue = GetDlgItem(first, kBatchQueueId);
    EXPECT_EQ(folderRun, queue != nullptr);
    EXPECT_FALSE(IsWindowVisible(app.mainDialog.Hwnd()));
    EXPECT_NE(0, app.run.Sheet().Size().cx);
    SetWindowPos(first, nullptr, 0, 0, 613, 411, SWP_NOMOVE | SWP_NOZORDER);

    PressPreviewCommand(IDM_PREVIEW_CLOSE);
    EXPECT_FALSE(IsWindow(first));
    // The object lets go of the handle, which the system may give to another window.
    EXPECT_EQ(nullptr, app.previewWindow.Hwnd());
    EXPECT_EQ(613, app.settings.PrevWndW);
    EXPECT_EQ(411, app.settings.PrevWndH);
    EXPECT_EQ(0, app.run.Sheet().Size().cx);
    EXPECT_EQ(nullptr, app.run.Sheet().Image().Bitmap());
    EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
    if (folderRun) {
      EXPECT_FALSE(IsWindow(queue));
      EXPECT_EQ(0, app.run.QueuedMovieCount());
    }

    // The next run's window is a new one on the same object, at the stored size.
    MakePreview(app.settings.PrevWndW, app.settings.PrevWndH);
    RECT rect;
    GetWindowRect(preview(), &rect);
    EXPECT_EQ(613, rect.right - rect.left);
    EXPECT_EQ(411, rect.bottom - rect.top);
    app.previewWindow.Destroy();
    EXPECT_EQ(nullptr, app.previewWindow.Hwnd());
  }
}

// Minimising the window before it closes (for example in a long run that closes itself) must
// not make the next preview window as small as an icon.
TEST_F(PreviewWindowTest, AMinimisedWindowStoresItsRestoredSize) {
  MakePreview(520, 310);
  app.previewWindow.Show(SW_SHOWNORMAL);
  app.previewWindow.Show(SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(preview()));
  DestroyWindow(preview());
  EXPECT_EQ(nullptr, app.previewWindow.Hwnd());
  EXPECT_EQ(520, app.settings.PrevWndW);
  EXPECT_EQ(310, app.settings.PrevWndH);
}

// The close box and Alt+F4 are off while the run goes on: closing then would free the sheet
// under the worker. The worker's finish is held back until the closes have been tried.
TEST_F(PreviewWindowTest, TheWindowCannotBeClosedUntilTheRunHasEnded) {
  TestFolder output("preview_no_close_out");
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES is not set";
  RunFields fields;
  fields.input = TestMovie("bars352.avi");
  fields.outputFolder = output.path;
  fields.columns = 1;
  fields.rows = 1;
  SetRunFields(fields);
  PressCreate();
  ASSERT_NE(nullptr, preview());
  ASSERT_TRUE(WaitForFinishQueued());
  HandleAllButFinish();
  ASSERT_NE(0, app.run.Sheet().Size().cx);

  SetForegroundWindow(preview());
  SendMessageA(preview(), WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageA(preview(), WM_CLOSE, 0, 0);
  constexpr LPARAM kAltDown = 1 << 29;
  SendMessageA(preview(), WM_SYSKEYDOWN, VK_F4, kAltDown);
  HandleAllButFinish();
  ASSERT_TRUE(IsWindow(preview()));
  EXPECT_NE(0, app.run.Sheet().Size().cx);
  EXPECT_FALSE(RunEnded());

  // The end of a file run whose sheet was saved.
  ASSERT_TRUE(HandleThroughFinish());
  ASSERT_TRUE(IsWindow(preview()));
  EXPECT_TRUE(RunEnded());
  const HWND window = preview();
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0, app.run.Sheet().Size().cx);
}

}  // namespace
