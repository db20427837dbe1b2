/*
 * Drives the real dialog and preview window for the worker tests and reads the finished sheet's
 * pixels. PrepareWindows comes first and puts WatchPreview in front of the preview window's own
 * procedure; SetFields then fills the dialog, and RunWorker starts the thread and handles messages
 * until it ends. The two sides meet in `record`, through which WatchPreview writes into the
 * WorkerRun of the current call. The remaining functions work out which clip frame a cell should
 * show and decode the one it does show.
 */
#include "WorkerTestSupport.h"

#include <process.h>

#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "resources/resource.h"
#include "sheet/CaptureWorker.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunState.h"
#include "tests/common/WindowDriving.h"

// "出力中..."
const char kFillingTitleHead[] = "\x8F\x6F\x97\xCD\x92\x86...";
// "出力完了 "
const char kSavedTitleHead[] = "\x8F\x6F\x97\xCD\x8A\xAE\x97\xB9 ";
// "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです"
const char kUnsupportedFormat[] =
    "\xBB\xCE\xDF\xB0\xC4\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\xCC\xAB\xB0\xCF\xAF\xC4"
    "\x82\xC5\x82\xB7";
// "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません"
const char kNoVideo[] =
    "\xCB\xDE\xC3\xDE\xB5\xC3\xDE\xB0\xC0\x82\xAA\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1";

namespace {

// Outer size of the preview window: smaller than most sheets, so that it has to scroll.
constexpr int kPreviewWidth = 400;
constexpr int kPreviewHeight = 300;
// A worker that takes longer than this is taken as hung.
constexpr DWORD kRunLimitMs = 30000;
// Upper bound on one wait, so that the time limit is checked even when no message arrives.
constexpr DWORD kPumpSliceMs = 20;

// The clips: 2 seconds at 25 frames a second.
constexpr LONGLONG kClipLength = 20000000;
// Media time counts units of 100 nanoseconds: 10000000 a second / 25 frames = 400000.
constexpr LONGLONG kMediaTimePerFrame = 400000;
constexpr LONGLONG kMediaTimePerSecond = 10000000;

// One bar stands for one bit of the frame number.
constexpr int kBars = 16;
// Bars are sampled at their middles; a level between these is neither black nor white.
constexpr int kBlackBelow = 64;
constexpr int kWhiteAbove = 192;

// What the watched preview window saw during one run; touched only on this thread.
struct PreviewRecord {
  WNDPROC original = nullptr;
  // Null outside RunWorker; messages then pass through unrecorded.
  WorkerRun* run = nullptr;
  std::function<void()> onPaint;
};
PreviewRecord record;

// Runs on the thread that made the window, even for texts the worker sends from its own, so the
// record needs no lock.
LRESULT CALLBACK WatchPreview(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (record.run) {
    if (message == WM_JOB_FINISHED) {
      ++record.run->finishedCount;
      record.run->saved = wParam;
      record.run->finishedLParam = lParam;
      return 0;
    }
    // The text is copied at once, as the sender's pointer is only good while the message is
    // handled.
    if (message == WM_SETTEXT && lParam)
      record.run->titles.push_back(reinterpret_cast<const char*>(lParam));
    if (message == WM_PAINT) {
      // Noted before the window's own procedure paints, so this is the position the paint is about
      // to use.
      record.run->paintedRows.push_back(GetScrollPos(window, SB_VERT));
      if (record.onPaint)
        record.onPaint();
    }
  }
  // The saved procedure may be a handle and not a plain address, so it has to be called through
  // CallWindowProcA.
  return CallWindowProcA(record.original, window, message, wParam, lParam);
}

unsigned __stdcall RunCaptureWorker(void*) {
  CaptureWorker(nullptr);
  return 0;
}

// Level of one pixel; the barcode is grey, so green stands for all three.
int Level(const DibImage& sheet, LONG x, LONG y) {
  // Gives -1 for a point outside the sheet, which ReadFrameNumber treats as unreadable.
  const BYTE* pixel = sheet.PixelAddress(x, y);
  return pixel ? pixel[1] : -1;
}

// Division rounds down: moment 399999 is still frame 0, and 400000 is frame 1.
int FrameAt(LONGLONG moment) {
  return static_cast<int>(moment / kMediaTimePerFrame);
}

}  // namespace

void PrepareWindows() {
  // The window handle doubles as the mark that the dialog was made, so later calls skip this part
  // and the effect list is filled once.
  if (!TheMainDialog.hwnd) {
    ASSERT_EQ(1, TheMainDialog.CreateModeless(IDD_MAIN, nullptr));
    TheMainDialog.Show(SW_HIDE);
    for (const char* name : kEffectNames)
      TheMainDialog.SendItemMessage(IDC_MAIN_EFFECT, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(name));
  }
  if (!ThePreviewWindow.hwnd) {
    ASSERT_NE(0, PreviewWindow::RegisterPreviewClass());
    AppSettings.PrevWndW = kPreviewWidth;
    AppSettings.PrevWndH = kPreviewHeight;
    ASSERT_EQ(1, ThePreviewWindow.CreateHidden());
    // A hidden window would get no WM_PAINT; this shows it without taking the focus.
    ThePreviewWindow.Show(SW_SHOWNOACTIVATE);
    record.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        ThePreviewWindow.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchPreview)));
    ASSERT_NE(nullptr, record.original);
  }
}

// Writes each field on every call, and both buttons of a pair, so nothing stays behind from an
// earlier run.
void SetFields(const WorkerFields& fields) {
  MainDialog& dialog = TheMainDialog;
  dialog.SetItemText(IDC_MAIN_INPUT_PATH, fields.input.c_str());
  dialog.SetItemText(IDC_MAIN_OUTPUT_FOLDER, fields.outputFolder.c_str());
  dialog.SetItemText(IDC_MAIN_IMAGE_NAME, fields.imageName.c_str());
  dialog.CheckButton(IDC_MAIN_BMP, fields.jpeg ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_JPEG, fields.jpeg ? BST_CHECKED : BST_UNCHECKED);
  dialog.SetItemInt(IDC_MAIN_WIDTH, static_cast<UINT>(fields.width), FALSE);
  dialog.SetItemInt(IDC_MAIN_HEIGHT, static_cast<UINT>(fields.height), FALSE);
  dialog.CheckButton(IDC_MAIN_SIZE_PIXELS, fields.percent ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_SIZE_PERCENT, fields.percent ? BST_CHECKED : BST_UNCHECKED);
  dialog.CheckButton(IDC_MAIN_KEEP_ASPECT, fields.keepAspect ? BST_CHECKED : BST_UNCHECKED);
  dialog.SetItemInt(IDC_MAIN_COLUMNS, static_cast<UINT>(fields.columns), FALSE);
  dialog.SetItemInt(IDC_MAIN_ROWS, static_cast<UINT>(fields.rows), FALSE);
  dialog.CheckButton(IDC_MAIN_TIME_ENABLE, fields.timeWindow ? BST_CHECKED : BST_UNCHECKED);
  // A selection of -1 clears the combo box.
  dialog.SendItemMessage(IDC_MAIN_EFFECT, CB_SETCURSEL, static_cast<WPARAM>(fields.effect), 0);
}

WorkerRun RunWorker(int answer, std::function<void()> onPaint) {
  WorkerRun run;
  record.run = &run;
  record.onPaint = std::move(onPaint);
  // Made before the thread, so that the worker's first box already finds it waiting.
  MessageBoxAnswerer answerer(answer, {ThePreviewWindow.hwnd});
  HANDLE thread =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunCaptureWorker, nullptr, 0, nullptr));
  if (thread) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < kRunLimitMs) {
      // A plain wait on the thread could hang both sides, because the worker's sent messages need
      // this thread to handle them.
      const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, kPumpSliceMs, QS_ALLINPUT);
      PumpMessages();
      // Only index 0 means that the thread ended; new input and a timeout give other values and
      // the loop goes on. If the limit passes, or no thread could be made, `ended` stays false.
      if (woke == WAIT_OBJECT_0) {
        run.ended = true;
        break;
      }
    }
    CloseHandle(thread);
  }
  // What the worker posted last is still queued when its thread has ended.
  PumpMessages();
  run.boxes = answerer.Stop();
  // Cleared only after the last pump, which may still record WM_JOB_FINISHED, and before `run`
  // goes out of scope.
  record.run = nullptr;
  record.onPaint = nullptr;
  return run;
}

int ReadFrameNumber(const DibImage& sheet, const RECT& picture) {
  const LONG width = picture.right - picture.left;
  const LONG height = picture.bottom - picture.top;
  const LONG y = picture.top + height / 4;
  int number = 0;
  for (int bar = 0; bar < kBars; ++bar) {
    // The middle of the bar: in a picture 176 wide, bar 0 is read at 176 / 32 = 5 and bar 15 at 31
    // * 176 / 32 = 170, counted from its left edge.
    const LONG x = picture.left + (2 * bar + 1) * width / (2 * kBars);
    const int level = Level(sheet, x, y);
    // Bar 0 is the lowest bit, so white bars 0 and 2 alone read as 1 + 4 = 5.
    if (level > kWhiteAbove)
      number |= 1 << bar;
    else if (level < 0 || level >= kBlackBelow)
      return -1;
  }
  return number;
}

bool HasClipColourBelow(const DibImage& sheet, const RECT& picture) {
  // One pixel is sampled, in the middle and three quarters down. The wide limits allow for shifts
  // from coding and scaling.
  const BYTE* pixel = sheet.PixelAddress((picture.left + picture.right) / 2,
                                         picture.top + (picture.bottom - picture.top) * 3 / 4);
  // Made as red 220, green 90, blue 30.
  return pixel && pixel[2] > 170 && pixel[1] > 50 && pixel[1] < 130 && pixel[0] < 70;
}

// Right and bottom are exclusive. An empty rectangle counts as black, and one reaching outside the
// sheet does not.
bool IsBlack(const DibImage& sheet, const RECT& area) {
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const BYTE* pixel = sheet.PixelAddress(x, y);
      if (!pixel || pixel[0] || pixel[1] || pixel[2])
        return false;
    }
  }
  return true;
}

int ExpectedFrame(int cell, int cellCount) {
  // Two cells give an interval of 10000000, so the moments are 5000000 and 15000000 and the frames
  // 12 and 37.
  const LONGLONG interval = kClipLength / cellCount;
  return FrameAt(interval / 2 + cell * interval);
}

int ExpectedFrameInWindow(int cell, int cellCount, int startSeconds) {
  const LONGLONG start = startSeconds * kMediaTimePerSecond;
  // From second 1 with two cells the interval is 5000000; the moments 12500000 and 17500000 fall
  // in frames 31 and 43.
  const LONGLONG interval = (kClipLength - start) / cellCount;
  return FrameAt(start + interval / 2 + cell * interval);
}

void ExpectWorkerWarning(const MessageBoxSeen& box, const std::string& text) {
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(DefaultMessageBoxCaption(), box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  // System icons are shared, so the same icon gives the same handle.
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  EXPECT_NE(GetCurrentThreadId(), box.threadId) << "the worker's own thread shows its warnings";
  // RunWorker names one window to probe, so one entry is expected; the assertion also guards the
  // index below.
  ASSERT_EQ(1u, box.probesEnabled.size());
  EXPECT_TRUE(box.probesEnabled[0]) << "the preview window stays usable";
}
