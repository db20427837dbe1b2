#include <windows.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "PreviewTestSupport.h"
#include "app/AppSettings.h"
#include "app/PreviewWindow.h"
#include "app/RunControl.h"
#include "app/RunEventRelay.h"
#include "capture/MovieJob.h"
#include "gtest/gtest.h"
#include "resources/resource.h"

namespace {

class RunControlTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app.mainDialog.Show(SW_SHOWNORMAL);
  }

  using AppFixture::PressCreate;
  // Presses "作成"; every box shown meanwhile lands in `boxes`.
  void PressCreate(std::vector<MessageBoxSeen>& boxes) {
    MessageBoxAnswerer answerer(IDOK, {app.mainDialog.Hwnd()});
    AppFixture::PressCreate();
    boxes = answerer.Stop();
  }

  bool PreviewExists() const { return preview() && IsWindow(preview()); }
};

TEST_F(RunControlTest, ARunThatCannotStartLeavesTheMainDialogAsItWas) {
  TestFolder output("run_out");
  TestFolder nothing("run_nothing");
  ASSERT_TRUE(nothing.MakeFile("notes.txt"));
  TestFolder earlier("run_earlier");
  ASSERT_TRUE(earlier.MakeFile("a.avi"));
  ASSERT_TRUE(earlier.MakeFile("b.avi"));

  // An earlier folder run, stopped at its second movie, leaves a state of its own behind.
  app.settings.OptionFlags = kQuietFolderErrors;
  app.settings.Dir_StartNo = 9;
  RunFields earlierFields;
  earlierFields.folderMode = true;
  earlierFields.input = earlier.path;
  earlierFields.outputFolder = output.path;
  SetRunFields(earlierFields);
  PressCreate();
  ASSERT_TRUE(HandleThroughFinish());
  ASSERT_TRUE(WaitForFinishQueued());
  PressPreviewCommand(IDM_PREVIEW_STOP_ALL);
  ASSERT_TRUE(PumpUntilRunOver());
  ASSERT_FALSE(PreviewExists());
  ASSERT_EQ(StopRequest::kAll, app.run.StopRequest());
  ASSERT_TRUE(app.run.FolderRun());
  ASSERT_EQ(1, app.run.QueueIndex());
  ASSERT_EQ(9, app.run.SerialNumber());
  app.settings.OptionFlags = 0;
  app.settings.Dir_StartNo = 20;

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
  RunFields noMovies = missingFolder;
  noMovies.input = nothing.path;
  // The file runs first: they find the earlier run's stop request still there.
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
    const StopRequest stopBefore = app.run.StopRequest();
    app.settings.PrevWndW = 456;
    app.settings.PrevWndH = 234;
    std::vector<MessageBoxSeen> boxes;
    PressCreate(boxes);
    ASSERT_EQ(1u, boxes.size());
    ExpectWarningBox(boxes[0], row.message);
    EXPECT_FALSE(PreviewExists());
    EXPECT_EQ(0, app.run.QueuedMovieCount());
    EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
    EXPECT_EQ(1, app.run.QueueIndex());
    EXPECT_EQ(9, app.run.SerialNumber());
    // A folder run got as far as its window, which stored its size as it went; the checks of
    // the fields come before anything of the run changes.
    EXPECT_EQ(row.folderRun ? StopRequest::kNone : stopBefore, app.run.StopRequest());
    EXPECT_TRUE(app.run.FolderRun());
    EXPECT_EQ(456, app.settings.PrevWndW);
    EXPECT_EQ(234, app.settings.PrevWndH);
  }
}

// The worker's job holds what the dialog and the settings said when its movie started: the
// worker itself reads no control.
TEST_F(RunControlTest, EachMovieStartsFromASnapshotOfTheDialogAndTheSettings) {
  TestFolder movies("run_snapshot");
  ASSERT_TRUE(movies.MakeFile("b.avi"));
  ASSERT_TRUE(movies.MakeFile("a.avi"));
  TestFolder output("run_snapshot_out");
  struct Row {
    const char* label;
    bool folderMode;
    uint16_t options;
    bool quiet;      // quiet warnings: a folder run with kQuietFolderErrors only
    int typeButton;  // the image type button checked
    ImageFormat format;
    bool stamp, header, skipBlank;  // the sheet settings, passed on as they are
  };
  const Row rows[] = {
      {"file run", false, kConfirmOverwrite, false, IDC_MAIN_JPEG, ImageFormat::kJpeg, false, false,
       false},
      {"file run ignores QuietFolderErrors", false, kQuietFolderErrors, false, IDC_MAIN_PNG,
       ImageFormat::kPng, true, false, true},
      {"folder run", true, 0, false, IDC_MAIN_BMP, ImageFormat::kBmp, false, true, false},
      {"folder run, QuietFolderErrors", true, kQuietFolderErrors | kConfirmOverwrite, true,
       IDC_MAIN_PNG, ImageFormat::kPng, true, true, true},
  };
  // The effect list as start-up fills it.
  for (const char* name : kEffectNames)
    SendDlgItemMessageA(app.mainDialog.Hwnd(), IDC_MAIN_EFFECT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(name));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    app.settings.OptionFlags = row.options;
    app.settings.JPEGQuality = 42;
    app.settings.Progress = 1;
    app.settings.TimeStart = 3;
    app.settings.TimeEnd = 7;
    app.settings.Dir_Flag = 1;
    app.settings.Dir_ExFlag = 1;
    app.settings.Dir_Col = 4;
    app.settings.Dir_StartNo = 12;
    app.settings.Stamp = row.stamp;
    app.settings.Header = row.header;
    app.settings.SkipBlank = row.skipBlank;
    RunFields fields;
    fields.folderMode = row.folderMode;
    fields.input = row.folderMode ? movies.path : movies.PathOf("b.avi");
    fields.outputFolder = output.path;
    fields.imageName = "snap";
    fields.width = 60;
    fields.height = 40;
    fields.columns = 3;
    fields.rows = 4;
    fields.jpeg = true;
    SetRunFields(fields);
    CheckRadioButton(app.mainDialog.Hwnd(), IDC_MAIN_BMP, IDC_MAIN_PNG, row.typeButton);
    app.mainDialog.CheckButton(IDC_MAIN_TIME_ENABLE, BST_CHECKED);
    SendDlgItemMessageA(app.mainDialog.Hwnd(), IDC_MAIN_EFFECT, CB_SETCURSEL, 4, 0);
    MessageBoxAnswerer answerer(IDOK);
    PressCreate();
    ASSERT_TRUE(WaitForFinishQueued());

    const MovieJob& job = app.run.CurrentJob();
    // A folder run's first movie is the first queue entry, sorted by name.
    const std::string movie = row.folderMode ? movies.PathOf("a.avi") : movies.PathOf("b.avi");
    EXPECT_EQ(movie, job.moviePath.Chars());
    EXPECT_STREQ(row.folderMode ? "a.avi" : "b.avi", job.naming.movieName.Chars());
    EXPECT_EQ(row.folderMode ? movies.path : std::string(), job.naming.movieFolder.Chars());
    EXPECT_EQ(output.path, job.naming.outputFolder.Chars());
    EXPECT_STREQ("snap", job.naming.imageName.Chars());
    EXPECT_EQ(row.format, job.naming.format);
    EXPECT_EQ(60, job.layout.cellWidth);
    EXPECT_EQ(40, job.layout.cellHeight);
    EXPECT_FALSE(job.layout.sizeInPercent);
    EXPECT_EQ(3, job.layout.columns);
    EXPECT_EQ(4, job.layout.rows);
    EXPECT_TRUE(job.useTimeWindow);
    EXPECT_EQ(3u, job.timeStart);
    EXPECT_EQ(7u, job.timeEnd);
    EXPECT_EQ(Effect::kBlur, job.effect);
    EXPECT_EQ(row.folderMode, job.naming.folderRun);
    EXPECT_EQ(1, job.naming.dirFlag);
    EXPECT_EQ(1, job.naming.dirExFlag);
    EXPECT_EQ(4, job.naming.dirCol);
    EXPECT_EQ(row.folderMode ? 12 : 0, job.naming.serialNumber);
    EXPECT_EQ((row.options & kConfirmOverwrite) != 0, job.confirmOverwrite);
    EXPECT_EQ(42, job.jpegQuality);
    EXPECT_EQ(1, job.progressive);
    EXPECT_EQ(row.stamp, job.stampTimes);
    EXPECT_EQ(row.header, job.headerBand);
    EXPECT_EQ(row.skipBlank, job.skipBlank);
    EXPECT_EQ(row.quiet, job.quietWarnings);
    EXPECT_EQ(static_cast<WorkerObserver*>(&app.run.Relay()), job.observer);

    PressPreviewCommand(IDM_PREVIEW_STOP_ALL);
    ASSERT_TRUE(PumpUntilRunOver());
    if (preview())
      app.previewWindow.Destroy();
    answerer.Stop();
  }
}

TEST_F(RunControlTest, NoWindowNoRunAndNoMessage) {
  TestFolder output("run_no_window");
  RunFields fields;
  fields.input = "movie.avi";
  fields.outputFolder = output.path;
  SetRunFields(fields);
  ASSERT_TRUE(UnregisterClassA(kPreviewClassName, GetModuleHandleA(nullptr)));
  std::vector<MessageBoxSeen> boxes;
  PressCreate(boxes);
  EnsurePreviewClass();
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(PreviewExists());
  EXPECT_EQ(nullptr, app.previewWindow.Hwnd());
  EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
  EXPECT_EQ(0, app.run.CurrentJob().moviePath.Length());
}

// Two "作成" commands posted back to back (two quick drops with the auto-start option) must not
// start a second run over the first. The first run's worker is done, but its finish is held
// back, so the run is still going on.
TEST_F(RunControlTest, ASecondStartDuringARunStartsNothing) {
  TestFolder movies("run_twice");
  ASSERT_TRUE(movies.MakeFile("a.avi"));
  ASSERT_TRUE(movies.MakeFile("b.avi"));
  TestFolder output("run_twice_out");
  app.settings.OptionFlags = kQuietFolderErrors;
  RunFields fields;
  fields.folderMode = true;
  fields.input = movies.path;
  fields.outputFolder = output.path;
  SetRunFields(fields);
  PressCreate();
  const HWND running = preview();
  ASSERT_NE(nullptr, running);
  ASSERT_TRUE(WaitForFinishQueued());
  PressPreviewCommand(IDM_PREVIEW_STOP);
  const std::string movie = app.run.CurrentJob().moviePath.Chars();
  EXPECT_EQ(movies.PathOf("a.avi"), movie);

  // Pressed again with the same fields, as the second of two drops of the same movie would.
  std::vector<MessageBoxSeen> boxes;
  PressCreate(boxes);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(running, preview());
  EXPECT_EQ(StopRequest::kCurrentMovie, app.run.StopRequest());
  EXPECT_TRUE(app.run.FolderRun());
  EXPECT_EQ(2, app.run.QueuedMovieCount());
  EXPECT_EQ(0, app.run.QueueIndex());
  EXPECT_EQ(movie, app.run.CurrentJob().moviePath.Chars());
  EXPECT_FALSE(IsWindowVisible(app.mainDialog.Hwnd()));
  EXPECT_TRUE(IsWindowVisible(running));

  // The first run goes on as if nothing had happened: the stopped movie, then the next.
  MessageBoxAnswerer answerer(IDOK);
  ASSERT_TRUE(PumpUntilRunOver());
  EXPECT_TRUE(answerer.Stop().empty());
  EXPECT_EQ(running, preview());
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(2, app.run.QueueIndex());
  EXPECT_EQ(movies.PathOf("b.avi"), app.run.CurrentJob().moviePath.Chars());
}

// A window that goes while its worker's saved sheet is still to be heard of (the finish held
// back) takes the worker's word with it: the finish, handled later, would otherwise count the
// sheet and start the next movie of the queue with no window and no frame source.
TEST_F(RunControlTest, AWindowGoneBeforeItsWorkersFinishEndsTheRunThere) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES is not set";
  TestFolder movies("run_gone_movies");
  ASSERT_TRUE(movies.CopyIn(TestMovie("bars352.avi"), "a.avi"));
  ASSERT_TRUE(movies.CopyIn(TestMovie("bars352.avi"), "b.avi"));
  TestFolder output("run_gone_out");
  RunFields fields;
  fields.folderMode = true;
  fields.input = movies.path;
  fields.outputFolder = output.path;
  fields.columns = 1;
  fields.rows = 1;
  SetRunFields(fields);
  PressCreate();
  ASSERT_NE(nullptr, preview());
  ASSERT_TRUE(WaitForFinishQueued());
  app.previewWindow.Destroy();
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, relay(), 0, 0, PM_NOREMOVE));
  PumpMessages();
  EXPECT_FALSE(PreviewExists());
  EXPECT_EQ(0, app.run.QueueIndex());
  EXPECT_EQ(0, app.run.QueuedMovieCount());
  EXPECT_EQ(movies.PathOf("a.avi"), app.run.CurrentJob().moviePath.Chars());
  EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
  // Only the first movie's sheet, saved before the window went.
  EXPECT_EQ(1u, output.FileNames().size());
}

// The finish handler's outcomes that start no further worker. Each row's run is real; the
// finish of the movie in question is held back while the row's stop command is pressed, so the
// worker has ended before the request: a stop after the last cell.
TEST_F(RunControlTest, FinishedJobsEndOrCloseTheRun) {
  ASSERT_FALSE(TestMovieFolder().empty()) << "PINDAREL_TEST_MOVIES is not set";
  TestFolder output("run_finish_out");
  enum Outcome { kDestroyed, kEnded };
  // A movie that gets saved; any other letter stands for a file that is no movie.
  constexpr char kSaved = 's';
  struct Row {
    const char* label;
    bool folderRun;
    std::string movies;  // in queue order: kSaved, or 'f' for one that fails
    int held;            // the movie whose finish is held back
    UINT stopCommand;    // pressed meanwhile; 0: none
    bool autoClose;
    Outcome outcome;
    StopRequest stopAfter;
    int indexAfter;
    int serialAfter;
  };
  constexpr int kSerial = 40;
  const Row rows[] = {
      // File runs first: they leave the queue index and the serial number as constructed.
      {"file run, nothing saved", false, "f", 0, 0, false, kDestroyed, StopRequest::kNone, 0, 0},
      {"file run, stopped", false, "f", 0, IDM_PREVIEW_STOP, false, kDestroyed,
       StopRequest::kCurrentMovie, 0, 0},
      {"file run, saved, a late stop stays", false, "s", 0, IDM_PREVIEW_STOP, false, kEnded,
       StopRequest::kCurrentMovie, 0, 0},
      {"file run, saved, closes itself", false, "s", 0, 0, true, kDestroyed, StopRequest::kNone, 0,
       0},
      {"folder run, stop all with more to come", true, "fff", 0, IDM_PREVIEW_STOP_ALL, false,
       kDestroyed, StopRequest::kAll, 0, kSerial},
      {"folder run, last movie stopped", true, "ff", 1, IDM_PREVIEW_STOP, false, kEnded,
       StopRequest::kNone, 2, kSerial},
      {"folder run, last movie failed", true, "f", 0, 0, false, kEnded, StopRequest::kNone, 1,
       kSerial},
      {"folder run, last movie saved, a late stop stays", true, "fs", 1, IDM_PREVIEW_STOP, false,
       kEnded, StopRequest::kCurrentMovie, 2, kSerial + 1},
      {"folder run, last movie saved, closes itself", true, "fs", 1, 0, true, kDestroyed,
       StopRequest::kNone, 2, kSerial + 1},
      {"folder run, last movie failed, closes itself", true, "ff", 1, 0, true, kDestroyed,
       StopRequest::kNone, 2, kSerial},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TestFolder movies("run_finish_movies");
    for (size_t i = 0; i < row.movies.size(); ++i) {
      const std::string name = std::string(1, static_cast<char>('a' + i)) + ".avi";
      if (row.movies[i] == kSaved)
        ASSERT_TRUE(movies.CopyIn(TestMovie("bars352.avi"), name));
      else
        ASSERT_TRUE(movies.MakeFile(name));
    }
    app.settings.OptionFlags = kQuietFolderErrors | (row.autoClose ? kAutoClosePreview : 0);
    app.settings.Dir_StartNo = kSerial;
    RunFields fields;
    fields.folderMode = row.folderRun;
    fields.input = row.folderRun ? movies.path : movies.PathOf("a.avi");
    fields.outputFolder = output.path;
    fields.columns = 1;
    fields.rows = 1;
    SetRunFields(fields);

    // A file run's failure is shown.
    MessageBoxAnswerer answerer(IDOK);
    PressCreate();
    const HWND window = preview();
    ASSERT_NE(nullptr, window);
    for (int i = 0; i < row.held; ++i)
      ASSERT_TRUE(HandleThroughFinish());
    ASSERT_TRUE(WaitForFinishQueued());
    HandleAllButFinish();
    const bool sheetMade = app.run.Sheet().Size().cx != 0;
    EXPECT_EQ(row.movies[row.held] == kSaved, sheetMade);
    if (row.stopCommand)
      PressPreviewCommand(row.stopCommand);
    ASSERT_TRUE(HandleThroughFinish());
    PumpMessages();
    answerer.Stop();

    EXPECT_EQ(row.stopAfter, app.run.StopRequest());
    EXPECT_EQ(row.indexAfter, app.run.QueueIndex());
    EXPECT_EQ(row.serialAfter, app.run.SerialNumber());
    if (row.outcome == kDestroyed) {
      EXPECT_FALSE(IsWindow(window));
      EXPECT_EQ(nullptr, preview());
      EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
      EXPECT_EQ(0, app.run.Sheet().Size().cx);
      EXPECT_EQ(0, app.run.QueuedMovieCount());
      continue;
    }
    ASSERT_TRUE(IsWindow(window));
    // The last sheet stays on view; the window may now be closed, and only closed.
    EXPECT_EQ(sheetMade, app.run.Sheet().Size().cx != 0);
    EXPECT_FALSE(IsWindowVisible(app.mainDialog.Hwnd()));
    HMENU menu = GetMenu(window);
    EXPECT_EQ(MF_ENABLED, CommandState(menu, IDM_PREVIEW_CLOSE));
    EXPECT_EQ(MF_ENABLED, CommandState(GetSystemMenu(window, FALSE), SC_CLOSE));
    EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP));
    EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP_ALL));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDM_PREVIEW_CLOSE, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
  }
}

TEST_F(RunControlTest, OtherUserMessagesAreNotTheFinishMessage) {
  ASSERT_EQ(1, app.previewWindow.CreateHidden(app.run.Relay().Hwnd(), app.run.Sheet(), false));
  const HWND window = preview();
  for (UINT message : {UINT(WM_USER), UINT(WM_ASK_OVERWRITE + 1), UINT(0x7FFF)}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(0, SendMessageA(relay(), message, 0, 0));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsGrayed(GetMenu(window), IDM_PREVIEW_STOP));
    EXPECT_TRUE(IsGrayed(GetMenu(window), IDM_PREVIEW_CLOSE));
  }
}

}  // namespace
