/*
 * Tests how a run starts and ends, seen from the windows. Starts go through the create button of
 * the main dialog; endings are produced by posting WM_JOB_FINISHED to a preview that the test
 * prepared itself, so no worker is needed. Both sides share process-wide state: FolderRun,
 * StopRequest, QueueIndex, SerialNumber, SheetImage and BatchQueue. Tests set these to
 * recognisable values first, then check which of them the code changed and which window is left
 * visible.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "PreviewTestSupport.h"
#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunControl.h"
#include "sheet/RunState.h"

namespace {

// Size of the bitmap made for the finish test. It just has to exist, because the checks ask only
// whether SheetImage still holds a bitmap.
constexpr int kSheetWidth = 40;
constexpr int kSheetHeight = 30;

class RunControlTest : public testing::Test {
 protected:
  // Begins with no preview, no queue and no stop request. The main dialog is visible, so that a
  // test can tell whether a failed start hid it.
  void SetUp() override {
    EnsurePreviewClass();
    EnsureMainDialog();
    DestroyLeftoverPreview();
    DestroyBatchQueue();
    StopRequest = kRunGoesOn;
    FolderRun = 0;
    AppSettings.OptionFlags = 0;
    TheMainDialog.Show(SW_SHOWNORMAL);
  }

  // Also clears up after a test that an ASSERT ended halfway, with a sheet or a preview still in
  // place.
  void TearDown() override {
    DestroyLeftoverPreview();
    DestroyBatchQueue();
    SheetImage.Release();
    FolderRun = 0;
    StopRequest = kRunGoesOn;
    TheMainDialog.Show(SW_HIDE);
  }

  // Presses "作成" in the main dialog; every box shown meanwhile lands in `boxes`.
  void PressCreate(std::vector<MessageBoxSeen>& boxes) {
    // SendMessageA returns after the handler has finished, message boxes included, so the answerer
    // has to exist before the press.
    MessageBoxAnswerer answerer(IDOK, {TheMainDialog.hwnd});
    SendMessageA(TheMainDialog.hwnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CREATE, BN_CLICKED), 0);
    boxes = answerer.Stop();
  }

  // A handle alone proves nothing, since it may belong to a window already destroyed; IsWindow
  // settles it.
  bool PreviewExists() const { return ThePreviewWindow.hwnd && IsWindow(ThePreviewWindow.hwnd); }

  SavedRunState saved_;
};

// Each row leaves out or spoils one thing a run needs, and expects one warning and no preview,
// queue or hidden dialog afterwards.
TEST_F(RunControlTest, ARunThatCannotStartLeavesTheMainDialogAsItWas) {
  TestFolder output("run_out");
  TestFolder nothing("run_nothing");
  ASSERT_TRUE(nothing.MakeFile("notes.txt"));
  struct Row {
    const char* label;
    RunFields fields;
    const char* message;
    bool folderRun;
  };
  RunFields noInput;
  noInput.outputFolder = output.path;
  RunFields noOutput;
  noOutput.input = "movie.avi";
  RunFields noWidth;
  noWidth.input = "movie.avi";
  noWidth.outputFolder = output.path;
  noWidth.width = 0;
  RunFields missingFolder;
  missingFolder.folderMode = true;
  missingFolder.input = nothing.PathOf("missing");
  missingFolder.outputFolder = output.path;
  // Differs from missingFolder just in the input: the folder exists, but its one file is
  // notes.txt.
  RunFields noMovies = missingFolder;
  noMovies.input = nothing.path;
  // Rows with folderRun false fail on the fields alone. The other two fail later, when the folder
  // is scanned. The file rows come first, while FolderRun is still 0 from SetUp; the loop does not
  // reset it.
  const Row rows[] = {
      {"no movie", noInput, kInputMissing, false},
      {"no output folder", noOutput, kOutputFolderMissing, false},
      {"no width", noWidth, kSizeMissing, false},
      {"a folder that is not there", missingFolder, kNoFiles, true},
      {"a folder without movies", noMovies, kNoMovies, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetRunFields(row.fields);
    // Values a fresh run would not have, so that a write to one of them shows. The folder rows do
    // reset StopRequest to kRunGoesOn before they fail, but leave the queue position and the
    // serial number alone.
    StopRequest = kStopAll;
    QueueIndex = 7;
    SerialNumber = 9;
    AppSettings.PrevWndW = 456;
    AppSettings.PrevWndH = 234;
    std::vector<MessageBoxSeen> boxes;
    PressCreate(boxes);
    ASSERT_EQ(1u, boxes.size());
    ExpectWarningBox(boxes[0], row.message);
    EXPECT_FALSE(PreviewExists());
    EXPECT_EQ(nullptr, BatchQueue.hwnd);
    EXPECT_TRUE(IsWindowVisible(TheMainDialog.hwnd));
    EXPECT_EQ(7, QueueIndex);
    EXPECT_EQ(9, SerialNumber);
    // A folder run got as far as its window, which stored its size as it went.
    EXPECT_EQ(row.folderRun ? kRunGoesOn : kStopAll, StopRequest.load());
    EXPECT_EQ(row.folderRun ? 1 : 0, FolderRun);
    EXPECT_EQ(456, AppSettings.PrevWndW);
    EXPECT_EQ(234, AppSettings.PrevWndH);
  }
}

TEST_F(RunControlTest, NoWindowNoRunAndNoMessage) {
  TestFolder output("run_no_window");
  RunFields fields;
  fields.input = "movie.avi";
  fields.outputFolder = output.path;
  SetRunFields(fields);
  // Without its class the preview cannot be created. Unregistering fails while a window of the
  // class exists, so it relies on SetUp having destroyed any leftover.
  ASSERT_TRUE(UnregisterClassA(kPreviewClassName, GetModuleHandleA(nullptr)));
  std::vector<MessageBoxSeen> boxes;
  PressCreate(boxes);
  // Registered again before the checks, because later tests need the class.
  EnsurePreviewClass();
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(PreviewExists());
  EXPECT_TRUE(IsWindowVisible(TheMainDialog.hwnd));
}

// Two "作成" commands posted back to back (two quick drops with the auto-start option) must not
// start a second run over the first.
TEST_F(RunControlTest, ASecondStartDuringARunIsIgnored) {
  TestFolder output("run_twice");
  RunFields fields;
  fields.input = "movie.avi";
  fields.outputFolder = output.path;
  SetRunFields(fields);
  FolderRun = 1;
  // A live preview window is what marks a run as going on; no worker has to be running.
  ASSERT_EQ(1, ThePreviewWindow.CreateHidden());
  const HWND running = ThePreviewWindow.hwnd;
  // A new run would clear this request, so finding it unchanged below shows that the second start
  // did nothing.
  StopRequest = kStopCurrentMovie;
  std::vector<MessageBoxSeen> boxes;
  PressCreate(boxes);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(running, ThePreviewWindow.hwnd);
  EXPECT_EQ(kStopCurrentMovie, StopRequest.load());
  EXPECT_EQ(1, FolderRun);
}

// The finish handler's outcomes that start no further worker.
TEST_F(RunControlTest, FinishedJobsEndOrCloseTheRun) {
  // kDestroyed means the preview is gone at once and the main dialog is back. kEnded means the
  // preview stays open until the user closes it.
  enum Outcome { kDestroyed, kEnded };
  // The first columns are the state before the message and its wParam; those from outcome on are
  // what must hold afterwards.
  struct Row {
    const char* label;
    WPARAM saved;
    bool folderRun;
    uint8_t stop;
    int entries;
    int index;
    bool autoClose;
    Outcome outcome;
    uint8_t stopAfter;
    int indexAfter;
    int serialAfter;
  };
  constexpr int kSerial = 40;
  // A file run leaves index 5 and serial 40 alone. A folder run moves the index on, and the serial
  // only when the movie was saved: from index 1 of 2 a save gives 2 and 41, a failure 2 and 40. A
  // stop of 1 is cleared if it ended the last movie but stays if that movie was saved anyway. A
  // stop of 2 destroys the window with the index still 0 of 3.
  const Row rows[] = {
      {"file run, nothing saved", 0, false, 0, 0, 5, false, kDestroyed, 0, 5, kSerial},
      {"file run, stopped", 0, false, 1, 0, 5, false, kDestroyed, 1, 5, kSerial},
      {"file run, saved, a late stop stays", 1, false, 1, 0, 5, false, kEnded, 1, 5, kSerial},
      {"file run, saved, closes itself", 1, false, 0, 0, 5, true, kDestroyed, 0, 5, kSerial},
      {"folder run, stop all with more to come", 0, true, 2, 3, 0, false, kDestroyed, 2, 0,
       kSerial},
      {"folder run, last movie stopped", 0, true, 1, 2, 1, false, kEnded, 0, 2, kSerial},
      {"folder run, last movie failed", 0, true, 0, 1, 0, false, kEnded, 0, 1, kSerial},
      {"folder run, last movie saved, a late stop stays", 1, true, 1, 2, 1, false, kEnded, 1, 2,
       kSerial + 1},
      {"folder run, last movie saved, closes itself", 1, true, 0, 2, 1, true, kDestroyed, 0, 2,
       kSerial + 1},
      {"folder run, last movie failed, closes itself", 0, true, 0, 2, 1, true, kDestroyed, 0, 2,
       kSerial},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AppSettings.OptionFlags = row.autoClose ? AutoClosePreview : 0;
    FolderRun = row.folderRun ? 1 : 0;
    ASSERT_EQ(1, ThePreviewWindow.CreateHidden());
    const HWND preview = ThePreviewWindow.hwnd;
    if (row.folderRun) {
      // The queue is a child window, so the preview has to exist first.
      ASSERT_EQ(1, CreateBatchQueue(preview));
      for (int i = 0; i < row.entries; ++i)
        BatchQueue.AddString(("m" + std::to_string(i) + ".avi").c_str());
    }
    // There must be a bitmap beforehand, or the later check for null would pass without any
    // release.
    ASSERT_EQ(1, SheetImage.Create(kSheetWidth, kSheetHeight, 24, nullptr));
    // The arrangement during a run, main dialog hidden and preview shown. A visible main dialog
    // afterwards is then the handler's doing.
    TheMainDialog.Show(SW_HIDE);
    ThePreviewWindow.Show(SW_SHOWNORMAL);
    QueueIndex = row.index;
    SerialNumber = kSerial;
    StopRequest = row.stop;

    // Posted, so the handler runs inside PumpMessages, from the message loop.
    ASSERT_TRUE(PostMessageA(preview, WM_JOB_FINISHED, row.saved, 0));
    PumpMessages();

    EXPECT_EQ(row.stopAfter, StopRequest.load());
    EXPECT_EQ(row.indexAfter, QueueIndex);
    EXPECT_EQ(row.serialAfter, SerialNumber);
    if (row.outcome == kDestroyed) {
      EXPECT_FALSE(IsWindow(preview));
      EXPECT_TRUE(IsWindowVisible(TheMainDialog.hwnd));
      EXPECT_EQ(nullptr, SheetImage.Bitmap());
      EXPECT_EQ(nullptr, BatchQueue.hwnd);
      // The remaining checks need a living preview window.
      continue;
    }
    ASSERT_TRUE(IsWindow(preview));
    // The last sheet stays on view; the window may now be closed, and only closed.
    EXPECT_NE(nullptr, SheetImage.Bitmap());
    EXPECT_FALSE(IsWindowVisible(TheMainDialog.hwnd));
    HMENU menu = GetMenu(preview);
    EXPECT_EQ(MF_ENABLED, CommandState(menu, IDM_PREVIEW_CLOSE));
    // The system menu's own close command has to be enabled as well. A missing command would give
    // -1 and fail here.
    EXPECT_EQ(MF_ENABLED, CommandState(GetSystemMenu(preview, FALSE), SC_CLOSE));
    EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP));
    EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP_ALL));
    // Closing by the menu must bring the main dialog back, and it clears the way for the next
    // row's CreateHidden.
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(IDM_PREVIEW_CLOSE, 0), 0);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_TRUE(IsWindowVisible(TheMainDialog.hwnd));
  }
}

// In a file run, a finish message with wParam 0 destroys the preview. The same parameters under
// other message numbers must leave the window alive and its stop command enabled.
TEST_F(RunControlTest, OtherUserMessagesAreNotTheFinishMessage) {
  ASSERT_EQ(1, ThePreviewWindow.CreateHidden());
  const HWND preview = ThePreviewWindow.hwnd;
  for (UINT message : {UINT(WM_USER), UINT(WM_USER + 2), UINT(0x7FFF)}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(0, SendMessageA(preview, message, 0, 0));
    EXPECT_TRUE(IsWindow(preview));
    EXPECT_FALSE(IsGrayed(GetMenu(preview), IDM_PREVIEW_STOP));
  }
}

}  // namespace
