#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "PreviewTestSupport.h"
#include "TitleRecorder.h"
#include "app/AppSettings.h"
#include "app/ExitCodes.h"
#include "app/RunControl.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "sheet/SheetLayout.h"
#include "tests/common/StreamsToFiles.h"

namespace {

const char kFillingTitleFormat[] = "出力中...[%dx%d] %s";
const char kSavedTitleFormat[] = "出力完了 [%dx%d] %s";

// A text file named .avi: DirectShow cannot render it and FFmpeg's libraries find no movie in
// it, so the message says the format is not supported.
const char kTextFileRefused[] = "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです";

// Frame sizes of the clips made by scripts/make-test-movies.sh.
constexpr SIZE kBarsFrame = {352, 198};
constexpr SIZE kPortraitFrame = {176, 320};

// Width and height in the header of a BMP file; (0, 0) when it cannot be read.
SIZE BmpSize(const std::string& path) {
  SIZE size = {0, 0};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return size;
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER infoHeader;
  DWORD read = 0;
  if (ReadFile(file, &fileHeader, sizeof(fileHeader), &read, nullptr) &&
      read == sizeof(fileHeader) &&
      ReadFile(file, &infoHeader, sizeof(infoHeader), &read, nullptr) &&
      read == sizeof(infoHeader)) {
    size.cx = infoHeader.biWidth;
    size.cy = infoHeader.biHeight;
  }
  CloseHandle(file);
  return size;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Title(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

// What one press of "作成" led to.
struct RunOutcome {
  HWND preview = nullptr;
  bool mainHiddenAtStart = false;
  bool previewShownAtStart = false;
  RECT previewRect = {};
  bool ended = false;      // the window stayed, with closing enabled
  bool destroyed = false;  // the window went away
  std::vector<MessageBoxSeen> boxes;
  // Every title the preview window was given after its creation.
  std::vector<std::string> titles;
};

class WorkerRunTest : public AppFixture {
 protected:
  void SetUp() override {
    movies_ = TestMovieFolder();
    ASSERT_FALSE(movies_.empty())
        << "PINDAREL_TEST_MOVIES is not set: run the tests through scripts/test.sh";
    AppFixture::SetUp();
    app.settings.Dir_Flag = 1;
    app.settings.Dir_Col = 3;
    app.settings.Dir_StartNo = 7;
    app.settings.Dir_ExtName.Assign("avi");
    app.mainDialog.Show(SW_SHOWNORMAL);
  }

  std::string Movie(const char* name) const { return movies_ + "\\" + name; }
  // Copies of the test movies into `folder`: each pair a test movie and the name of its copy.
  ::testing::AssertionResult CopyMovies(
      const TestFolder& folder,
      std::initializer_list<std::pair<const char*, const char*>> copies) const {
    for (const auto& copy : copies) {
      if (!folder.CopyIn(Movie(copy.first), copy.second))
        return ::testing::AssertionFailure() << copy.first << " was not copied to " << copy.second;
    }
    return ::testing::AssertionSuccess();
  }

  // Presses "作成", lets `afterStart` act on the started run, then keeps the messages flowing
  // until the run has ended or its window is gone. Every box shown meanwhile is answered.
  RunOutcome Run(const std::function<void()>& afterStart = {}) {
    RunOutcome outcome;
    TitleRecorder recorder;
    MessageBoxAnswerer answerer(IDOK);
    PressCreate();
    outcome.preview = preview();
    outcome.mainHiddenAtStart = !IsWindowVisible(app.mainDialog.Hwnd());
    outcome.previewShownAtStart = IsWindowVisible(outcome.preview) != 0;
    GetWindowRect(outcome.preview, &outcome.previewRect);
    if (afterStart)
      afterStart();
    const HWND preview = outcome.preview;
    auto ended = [preview] {
      return IsWindow(preview) && CommandState(GetMenu(preview), IDM_PREVIEW_CLOSE) == MF_ENABLED;
    };
    PumpUntil([&] { return !IsWindow(preview) || ended(); }, kRunTimeoutMs);
    outcome.destroyed = !IsWindow(preview);
    outcome.ended = ended();
    outcome.boxes = answerer.Stop();
    outcome.titles = recorder.Titles();
    return outcome;
  }

  // A folder run of `input` into `output`: cells at half the frame's size, one column of two,
  // sheets named "sheet" and numbered.
  static RunFields HalfSizeFolderRun(const std::string& input, const std::string& output) {
    RunFields fields;
    fields.folderMode = true;
    fields.input = input;
    fields.outputFolder = output;
    fields.imageName = "sheet";
    fields.percent = true;
    fields.width = 50;
    fields.height = 50;
    fields.columns = 1;
    fields.rows = 2;
    return fields;
  }

  SheetLayout Layout(SIZE frame, const RunFields& fields) const {
    SheetLayoutInput input;
    input.cellWidth = fields.width;
    input.cellHeight = fields.height;
    input.sizeInPercent = fields.percent;
    input.columns = fields.columns;
    input.rows = fields.rows;
    input.frameWidth = frame.cx;
    input.frameHeight = frame.cy;
    return ComputeSheetLayout(input);
  }

  std::string SheetTitle(const char* format, const SheetLayout& layout, const char* name) const {
    char title[256];
    std::snprintf(title, sizeof(title), format, layout.sheetWidth, layout.sheetHeight, name);
    return title;
  }
  std::string FillingTitle(const SheetLayout& layout, const char* name) const {
    return SheetTitle(kFillingTitleFormat, layout, name);
  }
  std::string SavedTitle(const SheetLayout& layout, const char* name) const {
    return SheetTitle(kSavedTitleFormat, layout, name);
  }

  void ExpectWorkerWarning(const MessageBoxSeen& box, const char* text) {
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
    // Shown by the worker thread, so the preview window stays usable meanwhile.
    EXPECT_NE(GetCurrentThreadId(), box.threadId);
  }

  std::string movies_;
};

TEST_F(WorkerRunTest, AFileRunShowsTheSheetFillingAndEndsWithClosingEnabled) {
  TestFolder output("worker_file_out");
  RunFields fields;
  fields.input = Movie("bars352.avi");
  fields.outputFolder = output.path;
  fields.imageName = "clip";
  fields.width = 120;
  fields.height = 70;
  fields.columns = 3;
  fields.rows = 4;
  SetRunFields(fields);
  app.settings.PrevWndW = 300;
  app.settings.PrevWndH = 200;

  const RunOutcome outcome = Run();
  EXPECT_TRUE(outcome.mainHiddenAtStart);
  EXPECT_TRUE(outcome.previewShownAtStart);
  // Centred in the work area.
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const POINT centred = CenteredPosition(area, {300, 200}, area);
  EXPECT_EQ(centred.x, outcome.previewRect.left);
  EXPECT_EQ(centred.y, outcome.previewRect.top);
  EXPECT_TRUE(outcome.boxes.empty());
  ASSERT_TRUE(outcome.ended);

  const SheetLayout layout = Layout(kBarsFrame, fields);
  const std::vector<std::string> titles = {kStartingTitle, FillingTitle(layout, "bars352.avi"),
                                           SavedTitle(layout, "bars352.avi")};
  EXPECT_EQ(titles, outcome.titles);
  EXPECT_EQ(SavedTitle(layout, "bars352.avi"), Title(outcome.preview));
  const SIZE saved = BmpSize(output.PathOf("clip.bmp"));
  EXPECT_EQ(layout.sheetWidth, saved.cx);
  EXPECT_EQ(layout.sheetHeight, saved.cy);
  HMENU menu = GetMenu(outcome.preview);
  EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP));
  EXPECT_TRUE(IsGrayed(menu, IDM_PREVIEW_STOP_ALL));
  EXPECT_EQ(MF_ENABLED, CommandState(GetSystemMenu(outcome.preview, FALSE), SC_CLOSE));
  EXPECT_FALSE(IsWindowVisible(app.mainDialog.Hwnd()));

  // The sheet stays on view; the worker left the view on the last row, as far as it goes.
  ASSERT_NE(0, app.run.Sheet().Size().cx);
  SCROLLINFO vertical = {};
  vertical.cbSize = sizeof(vertical);
  vertical.fMask = SIF_ALL;
  GetScrollInfo(outcome.preview, SB_VERT, &vertical);
  EXPECT_EQ(layout.sheetHeight - 1, vertical.nMax);
  const int lastRowTop = (layout.rows - 1) * layout.boxHeight;
  const int lastPosition = vertical.nMax - static_cast<int>(vertical.nPage) + 1;
  EXPECT_EQ(std::min(lastRowTop, lastPosition), vertical.nPos);
  RedrawWindow(outcome.preview, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(outcome.preview);
  for (POINT point : {POINT{5, 5}, POINT{60, 30}, POINT{200, 100}}) {
    SCOPED_TRACE(testing::Message() << "client " << point.x << ", " << point.y);
    const BYTE* pixel = app.run.Sheet().Image().PixelAddress(point.x, point.y + vertical.nPos);
    ASSERT_NE(nullptr, pixel);
    EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), GetPixel(dc, point.x, point.y));
  }
  ReleaseDC(outcome.preview, dc);

  PressPreviewCommand(IDM_PREVIEW_CLOSE);
  EXPECT_FALSE(IsWindow(outcome.preview));
  EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
  EXPECT_EQ(0, app.run.Sheet().Size().cx);
  EXPECT_EQ(300, app.settings.PrevWndW);
  EXPECT_EQ(200, app.settings.PrevWndH);
}

TEST_F(WorkerRunTest, AFileRunClosesItselfWhenAskedToOrWhenNothingWasSaved) {
  TestFolder output("worker_file_close");
  struct Row {
    const char* label;
    const char* movie;
    uint16_t flags;
    UINT stopCommand;  // 0: none
    bool saved;
    const char* warning;  // nullptr: none
    size_t titleCount;    // how far the titles got: starting, filling, saved
  };
  const Row rows[] = {
      {"saved, closes itself", "bars352.avi", kAutoClosePreview, 0, true, nullptr, 3},
      // The sheet is made before the first cell finds the stop.
      {"stopped", "bars352.avi", 0, IDM_PREVIEW_STOP, false, nullptr, 2},
      {"not a movie", "notmovie.avi", 0, 0, false, kTextFileRefused, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RunFields fields;
    fields.input = Movie(row.movie);
    fields.outputFolder = output.path;
    fields.imageName = "auto";
    SetRunFields(fields);
    app.settings.OptionFlags = row.flags;
    DeleteFileA(output.PathOf("auto.bmp").c_str());
    const RunOutcome outcome = Run([&] {
      if (row.stopCommand)
        PressPreviewCommand(row.stopCommand);
    });
    EXPECT_TRUE(outcome.destroyed);
    EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
    EXPECT_EQ(0, app.run.Sheet().Size().cx);
    EXPECT_EQ(row.saved, Exists(output.PathOf("auto.bmp")));
    const SheetLayout layout = Layout(kBarsFrame, fields);
    std::vector<std::string> titles = {kStartingTitle, FillingTitle(layout, row.movie),
                                       SavedTitle(layout, row.movie)};
    titles.resize(row.titleCount);
    EXPECT_EQ(titles, outcome.titles);
    if (row.warning) {
      ASSERT_EQ(1u, outcome.boxes.size());
      ExpectWorkerWarning(outcome.boxes[0], row.warning);
    } else {
      EXPECT_TRUE(outcome.boxes.empty());
    }
  }
}

// A folder run takes the movies in the queue's sorted order; a failed movie moves on to the
// next and uses no serial number.
// The question whether to replace an existing sheet is the preview window's own box, shown on
// its thread while the worker waits; the answer decides.
TEST_F(WorkerRunTest, TheOverwriteQuestionIsAskedByThePreviewOnItsOwnThread) {
  TestFolder output("worker_overwrite_out");
  RunFields fields;
  fields.input = Movie("bars352.avi");
  fields.outputFolder = output.path;
  fields.imageName = "clip";
  SetRunFields(fields);
  app.settings.OptionFlags |= kConfirmOverwrite;
  const std::string sheet = output.PathOf("clip.bmp");
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "answered Yes" : "answered No");
    ASSERT_TRUE(WriteWholeFile(sheet, "older sheet"));
    MessageBoxAnswerer answerer(answer, {app.mainDialog.Hwnd()});
    PressCreate();
    const HWND window = preview();
    ASSERT_TRUE(window);
    ASSERT_TRUE(PumpUntilRunOver());
    const std::vector<MessageBoxSeen> boxes = answerer.Stop();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(kOverwriteQuestion, boxes[0].text);
    EXPECT_EQ(kConfirmCaption, boxes[0].caption);
    EXPECT_EQ(window, boxes[0].owner);
    EXPECT_FALSE(boxes[0].ownerEnabled) << "the preview is disabled while its question is up";
    EXPECT_EQ((std::vector<int>{IDYES, IDNO}), boxes[0].buttons);
    EXPECT_EQ(LoadIcon(nullptr, IDI_QUESTION), boxes[0].icon);
    EXPECT_EQ(GetCurrentThreadId(), boxes[0].threadId) << "asked on the preview's own thread";
    EXPECT_EQ(answer == IDYES, ReadWholeFile(sheet) != "older sheet");
    if (preview())
      app.previewWindow.Destroy();
  }
}

// A worker waiting for the answer gives up on a stop request: no consent, and the run can end.
TEST_F(WorkerRunTest, AWorkerWaitingForTheOverwriteAnswerGivesUpOnAStop) {
  ASSERT_TRUE(app.previewWindow.CreateHidden(app.run.Relay().Hwnd(), app.run.Sheet(), false));
  bool allowed = true;
  std::thread worker([&] { allowed = app.run.Relay().AllowOverwrite("C:\\sheet.bmp"); });
  // This thread handles no message meanwhile, as if a box were slow to come.
  Sleep(100);
  app.run.RequestStop(StopRequest::kCurrentMovie);
  worker.join();
  EXPECT_FALSE(allowed);
  // The question still waiting is shown and answered all the same.
  MessageBoxAnswerer answerer(IDYES);
  PumpMessages();
  EXPECT_EQ(1u, answerer.Stop().size());
  app.run.RequestStop(StopRequest::kNone);
}

TEST_F(WorkerRunTest, AFolderRunNumbersTheSavedSheetsInQueueOrder) {
  TestFolder folder("worker_folder_movies");
  TestFolder output("worker_folder_out");
  ASSERT_TRUE(CopyMovies(folder, {{"notmovie.avi", "b.avi"},
                                  {"portrait.avi", "A.avi"},
                                  {"bars352.avi", "c.avi"},
                                  {"bars352.avi", "d.mkv"}}));
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  SetRunFields(fields);

  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.ended);
  ASSERT_EQ(1u, outcome.boxes.size());
  ExpectWorkerWarning(outcome.boxes[0], kTextFileRefused);
  EXPECT_EQ(3, app.run.QueueIndex());
  EXPECT_EQ(9, app.run.SerialNumber());
  const SheetLayout portrait = Layout(kPortraitFrame, fields);
  const SheetLayout bars = Layout(kBarsFrame, fields);
  const SIZE first = BmpSize(output.PathOf("sheet007.bmp"));
  const SIZE second = BmpSize(output.PathOf("sheet008.bmp"));
  EXPECT_EQ(portrait.sheetWidth, first.cx);
  EXPECT_EQ(portrait.sheetHeight, first.cy);
  EXPECT_EQ(bars.sheetWidth, second.cx);
  EXPECT_EQ(bars.sheetHeight, second.cy);
  EXPECT_EQ(2u, output.FileNames().size());
  // Every movie starts with the starting title; the one that fails gets no other.
  const std::vector<std::string> titles = {kStartingTitle,
                                           FillingTitle(portrait, "A.avi"),
                                           SavedTitle(portrait, "A.avi"),
                                           kStartingTitle,
                                           kStartingTitle,
                                           FillingTitle(bars, "c.avi"),
                                           SavedTitle(bars, "c.avi")};
  EXPECT_EQ(titles, outcome.titles);
  EXPECT_EQ(SavedTitle(bars, "c.avi"), Title(outcome.preview));
  EXPECT_EQ(MF_ENABLED, CommandState(GetMenu(outcome.preview), IDM_PREVIEW_CLOSE));
  EXPECT_TRUE(IsGrayed(GetMenu(outcome.preview), IDM_PREVIEW_STOP_ALL));

  PressPreviewCommand(IDM_PREVIEW_CLOSE);
  EXPECT_FALSE(IsWindow(outcome.preview));
  EXPECT_EQ(0, app.run.QueuedMovieCount());
  EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
}

// With SkipExisting a folder run leaves out every movie whose sheet's path is there already,
// before opening it: a run again over a finished folder opens nothing and saves nothing, and one
// over a half-finished folder makes only the rest, numbered as the first run numbered them.
TEST_F(WorkerRunTest, SkippingMadeSheetsOpensOnlyTheMoviesLeft) {
  TestFolder folder("worker_skip_movies");
  TestFolder output("worker_skip_out");
  ASSERT_TRUE(CopyMovies(
      folder, {{"portrait.avi", "A.avi"}, {"bars352.avi", "b.avi"}, {"bars352.avi", "c.avi"}}));
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  SetRunFields(fields);
  app.settings.SkipExisting = true;
  auto starts = [](const RunOutcome& outcome) {
    return std::count(outcome.titles.begin(), outcome.titles.end(), std::string(kStartingTitle));
  };
  const std::vector<std::string> sheets = {"sheet007.bmp", "sheet008.bmp", "sheet009.bmp"};

  // Nothing made yet: all three, no word of skipping.
  RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(3, starts(outcome));
  EXPECT_EQ(sheets, output.FileNames());
  const SheetLayout bars = Layout(kBarsFrame, fields);
  EXPECT_EQ(SavedTitle(bars, "c.avi"), Title(outcome.preview));
  const std::string first = output.ReadFile("sheet007.bmp");
  PressPreviewCommand(IDM_PREVIEW_CLOSE);

  // Everything made: no movie is opened, no file touched.
  ASSERT_TRUE(output.WriteFile("sheet007.bmp", "made before"));
  outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(0, starts(outcome));
  EXPECT_EQ(sheets, output.FileNames());
  EXPECT_EQ("made before", output.ReadFile("sheet007.bmp"));
  EXPECT_EQ(10, app.run.SerialNumber());
  PressPreviewCommand(IDM_PREVIEW_CLOSE);

  // The middle one gone: it alone is made again, under its own number, and the title counts the
  // two skipped.
  ASSERT_TRUE(DeleteFileA(output.PathOf("sheet008.bmp").c_str()));
  outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(1, starts(outcome));
  EXPECT_EQ(sheets, output.FileNames());
  EXPECT_EQ("made before", output.ReadFile("sheet007.bmp"));
  EXPECT_EQ(SavedTitle(bars, "b.avi") + " (作成済み 2 本を飛ばしました)", Title(outcome.preview));
  PressPreviewCommand(IDM_PREVIEW_CLOSE);

  // Off, as designed: every movie again.
  app.settings.SkipExisting = false;
  outcome = Run();
  EXPECT_EQ(3, starts(outcome));
  EXPECT_EQ(SavedTitle(bars, "c.avi"), Title(outcome.preview));
  EXPECT_NE("made before", output.ReadFile("sheet007.bmp"));
  EXPECT_EQ(first, output.ReadFile("sheet007.bmp"));
  PressPreviewCommand(IDM_PREVIEW_CLOSE);
}

// With Recurse a folder run takes the movies of every subfolder, each folder once though a link
// leads back up, and saves each sheet in the same subfolder of the output folder, made as needed;
// the serial numbers run over the whole run in the sorted order of the relative paths.
TEST_F(WorkerRunTest, ARunThroughSubfoldersMirrorsThemAndGoesRoundALoopOnce) {
  const char* loop = std::getenv("PINDAREL_LINK_LOOP");
  if (!loop)
    GTEST_SKIP() << "PINDAREL_LINK_LOOP is not set: scripts/test.sh makes the folder with its link";
  const std::string tree = loop;
  ASSERT_TRUE(CopyFileA(Movie("bars352.avi").c_str(), (tree + "\\a.avi").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(Movie("portrait.avi").c_str(), (tree + "\\sub\\b.avi").c_str(), FALSE));
  CreateDirectoryA((tree + "\\sub\\deeper").c_str(), nullptr);
  ASSERT_TRUE(
      CopyFileA(Movie("bars352.avi").c_str(), (tree + "\\sub\\deeper\\c.avi").c_str(), FALSE));
  // Seen through the link, the tree's own root is a folder of the subfolder.
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tree + "\\sub\\up\\a.avi").c_str()));
  TestFolder output("worker_recurse_out");
  RunFields fields = HalfSizeFolderRun(tree, output.path);
  SetRunFields(fields);
  app.settings.Recurse = true;

  RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(3, app.run.QueueIndex());
  // Three movies, none twice: the link's way round is not taken.
  EXPECT_EQ((std::vector<std::string>{"sheet007.bmp"}), output.FileNames());
  const SIZE portrait = BmpSize(output.PathOf("sub\\sheet008.bmp"));
  EXPECT_EQ(Layout(kPortraitFrame, fields).sheetWidth, portrait.cx);
  EXPECT_TRUE(Exists(output.PathOf("sub\\deeper\\sheet009.bmp")));
  EXPECT_FALSE(Exists(output.PathOf("sub\\up")));
  PressPreviewCommand(IDM_PREVIEW_CLOSE);

  // Off, as designed: the folder's own movies alone.
  TestFolder plain("worker_recurse_off");
  fields.outputFolder = plain.path;
  SetRunFields(fields);
  app.settings.Recurse = false;
  outcome = Run();
  EXPECT_EQ((std::vector<std::string>{"sheet007.bmp"}), plain.FileNames());
  PressPreviewCommand(IDM_PREVIEW_CLOSE);
}

TEST_F(WorkerRunTest, StoppingInAFolderRunSkipsOneMovieOrEndsTheRun) {
  TestFolder folder("worker_stop_movies");
  TestFolder output("worker_stop_out");
  ASSERT_TRUE(CopyMovies(
      folder, {{"portrait.avi", "A.avi"}, {"notmovie.avi", "b.avi"}, {"bars352.avi", "c.avi"}}));
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  fields.imageName = "stop";
  // Sheets as large as their frames tell the movies apart.
  fields.width = 100;
  fields.height = 100;
  fields.rows = 1;
  SetRunFields(fields);
  // The failing movie stays quiet here.
  app.settings.OptionFlags = kQuietFolderErrors;

  // Stop this movie, pressed before the first worker reached its first cell.
  RunOutcome outcome = Run([this] { PressPreviewCommand(IDM_PREVIEW_STOP); });
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(StopRequest::kNone, app.run.StopRequest());
  EXPECT_EQ(3, app.run.QueueIndex());
  EXPECT_EQ(8, app.run.SerialNumber());
  EXPECT_EQ(std::vector<std::string>{"stop007.bmp"}, output.FileNames());
  EXPECT_EQ(Layout(kBarsFrame, fields).sheetWidth, BmpSize(output.PathOf("stop007.bmp")).cx);
  PressPreviewCommand(IDM_PREVIEW_CLOSE);
  DeleteFileA(output.PathOf("stop007.bmp").c_str());

  // Stop all during the first of the movies: nothing later is touched.
  outcome = Run([this] { PressPreviewCommand(IDM_PREVIEW_STOP_ALL); });
  EXPECT_TRUE(outcome.destroyed);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(0, app.run.QueueIndex());
  EXPECT_EQ(7, app.run.SerialNumber());
  EXPECT_TRUE(output.FileNames().empty());
  EXPECT_TRUE(IsWindowVisible(app.mainDialog.Hwnd()));
  EXPECT_EQ(0, app.run.QueuedMovieCount());
}

TEST_F(WorkerRunTest, AFolderRunWhoseMoviesAllFailEndsWithoutUsingANumber) {
  TestFolder folder("worker_all_fail");
  TestFolder output("worker_all_fail_out");
  ASSERT_TRUE(folder.CopyIn(Movie("notmovie.avi"), "one.avi"));
  ASSERT_TRUE(folder.CopyIn(Movie("notmovie.avi"), "two.avi"));
  RunFields fields;
  fields.folderMode = true;
  fields.input = folder.path;
  fields.outputFolder = output.path;
  SetRunFields(fields);
  app.settings.OptionFlags = kQuietFolderErrors;
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(2, app.run.QueueIndex());
  EXPECT_EQ(7, app.run.SerialNumber());
  EXPECT_TRUE(output.FileNames().empty());
  // No sheet was made; the last state of the view is the starting one.
  EXPECT_EQ(std::vector<std::string>(2, kStartingTitle), outcome.titles);
  EXPECT_EQ(kStartingTitle, Title(outcome.preview));
}

// The finish handler's outcomes that start the next worker, with real workers on real movies.
// The first movie's finish is held back while the row's stop command is pressed: a stop that
// comes after the worker's last cell.
TEST_F(WorkerRunTest, FinishedJobsWithMoviesLeftStartTheNextWorker) {
  TestFolder folder("worker_next");
  TestFolder output("worker_next_out");
  ASSERT_TRUE(folder.CopyIn(Movie("portrait.avi"), "next.avi"));
  RunFields fields;
  fields.folderMode = true;
  fields.input = folder.path;
  fields.outputFolder = output.path;
  fields.imageName = "next";
  fields.columns = 1;
  fields.rows = 1;
  SetRunFields(fields);
  // The first movie's failure stays unseen.
  app.settings.OptionFlags = kQuietFolderErrors;
  app.settings.Dir_StartNo = 20;
  struct Row {
    const char* label;
    bool saved;        // the first movie is a movie and gets saved; else it is none
    UINT stopCommand;  // 0: none
    bool nextSaved;
    int serialAfter;
  };
  const Row rows[] = {
      // The next worker finds the stop at its first cell; its own end then clears it.
      {"saved, a late stop carries over", true, IDM_PREVIEW_STOP, false, 21},
      {"this movie stopped", false, IDM_PREVIEW_STOP, true, 21},
      {"this movie failed", false, 0, true, 21},
      {"saved", true, 0, true, 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DeleteFileA(output.PathOf("next020.bmp").c_str());
    DeleteFileA(output.PathOf("next021.bmp").c_str());
    // The finished movie sorts first; the movie after it is "next.avi".
    ASSERT_TRUE(folder.CopyIn(Movie(row.saved ? "bars352.avi" : "notmovie.avi"), "done.avi"));
    MessageBoxAnswerer answerer(IDOK);
    PressCreate();
    const HWND window = preview();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForFinishQueued());
    if (row.stopCommand)
      PressPreviewCommand(row.stopCommand);
    ASSERT_TRUE(HandleThroughFinish());
    PumpUntilRunOver();
    EXPECT_TRUE(answerer.Stop().empty());
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(2, app.run.QueueIndex());
    EXPECT_EQ(row.serialAfter, app.run.SerialNumber());
    EXPECT_EQ(StopRequest::kNone, app.run.StopRequest());
    // A saved first movie took the first number.
    if (row.saved) {
      EXPECT_EQ(Layout(kBarsFrame, fields).sheetWidth, BmpSize(output.PathOf("next020.bmp")).cx);
    }
    const std::string sheet = output.PathOf(row.saved ? "next021.bmp" : "next020.bmp");
    EXPECT_EQ(row.nextSaved, Exists(sheet));
    EXPECT_EQ((row.saved ? 1u : 0u) + (row.nextSaved ? 1u : 0u), output.FileNames().size());
    app.previewWindow.Destroy();
  }
}

// A folder run stopped halfway and started again with SkipExisting makes the movies it had not
// made, and leaves the sheets it had made as they were.
TEST_F(WorkerRunTest, AnInterruptedRunStartedAgainWithSkippingMakesOnlyTheRest) {
  TestFolder folder("worker_resume_movies");
  TestFolder output("worker_resume_out");
  for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
    ASSERT_TRUE(folder.CopyIn(Movie("bars352.avi"), name));
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  // Enough cells that the stop lands while the second movie fills.
  fields.rows = 12;
  SetRunFields(fields);
  app.settings.SkipExisting = true;
  auto starts = [](const RunOutcome& outcome) {
    return std::count(outcome.titles.begin(), outcome.titles.end(), std::string(kStartingTitle));
  };

  RunOutcome outcome = Run([&] {
    PumpUntil([&] { return output.Exists("sheet007.bmp"); }, kRunTimeoutMs);
    PressPreviewCommand(IDM_PREVIEW_STOP_ALL);
  });
  ASSERT_TRUE(outcome.destroyed);
  const std::vector<std::string> made = output.FileNames();
  ASSERT_GE(made.size(), 1u);
  ASSERT_LT(made.size(), 4u) << "the run was over before the stop";
  std::vector<std::string> before;
  for (const std::string& name : made)
    before.push_back(output.ReadFile(name));
  // Marked, so a sheet made again would show.
  for (const std::string& name : made)
    ASSERT_TRUE(output.WriteFile(name, "made before " + name));

  outcome = Run();
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(static_cast<std::ptrdiff_t>(4 - made.size()), starts(outcome));
  EXPECT_EQ(
      (std::vector<std::string>{"sheet007.bmp", "sheet008.bmp", "sheet009.bmp", "sheet010.bmp"}),
      output.FileNames());
  for (const std::string& name : made)
    EXPECT_EQ("made before " + name, output.ReadFile(name));
  // What the second run made is what the first would have made.
  for (const char* name : {"sheet008.bmp", "sheet009.bmp", "sheet010.bmp"}) {
    if (std::find(made.begin(), made.end(), name) == made.end()) {
      EXPECT_EQ(before[0], output.ReadFile(name)) << name;
    }
  }
  PressPreviewCommand(IDM_PREVIEW_CLOSE);
}

// An unattended folder run as the command line starts one, asking for `jobs` movies at once;
// the program's end, which it asks for, takes the main dialog with it.
class UnattendedFolderRunTest : public WorkerRunTest {
 protected:
  struct Result {
    std::string output;
    std::string errors;
    int exitCode = -1;
  };

  Result RunUnattended(const RunFields& fields,
                       int jobs,
                       const std::function<void()>& afterStart = {}) {
    StreamsToFiles streams;
    EXPECT_TRUE(streams.Ready());
    app.notifier.UseStandardStreams();
    app.run.AnswerOverwriteWith(OverwriteAnswer::kNo);
    app.run.UseJobs(jobs);
    SetRunFields(fields);
    Run(afterStart);
    Result result;
    result.exitCode = app.run.ExitCode();
    result.output = streams.Output();
    result.errors = streams.Errors();
    return result;
  }
};

// Several movies at once, each on a worker of its own beside the preview's: every sheet made,
// the lines in the queue's order, and the movie that fails stops none of the others.
TEST_F(UnattendedFolderRunTest, MakesSeveralMoviesAtOnceWithTheLinesInQueueOrder) {
  TestFolder folder("worker_jobs_movies");
  TestFolder output("worker_jobs_out");
  ASSERT_TRUE(folder.CopyIn(Movie("withsound.avi"), "a.avi"));
  ASSERT_TRUE(folder.CopyIn(Movie("notmovie.avi"), "b.avi"));
  for (const char* name : {"c.avi", "d.avi", "e.avi", "f.avi"})
    ASSERT_TRUE(folder.CopyIn(Movie("bars352.avi"), name));
  app.settings.Dir_Flag = 0;
  const Result result = RunUnattended(HalfSizeFolderRun(folder.path, output.path), 3);

  EXPECT_EQ(3, app.run.Jobs());
  EXPECT_EQ(3, app.run.MostMoviesAtOnce());
  std::string lines;
  for (const char* name : {"a", "c", "d", "e", "f"})
    lines += output.PathOf(std::string(name) + ".bmp") + "\r\n";
  EXPECT_EQ(lines, result.output);
  EXPECT_EQ(folder.PathOf("b.avi") + ": " + kTextFileRefused + "\r\n", result.errors);
  EXPECT_EQ(kExitSheetNotSaved, result.exitCode);
  EXPECT_EQ((std::vector<std::string>{"a.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"}),
            output.FileNames());
  EXPECT_EQ(output.ReadFile("c.bmp"), output.ReadFile("f.bmp"));
}

// Stopping everything stops the movies beside the preview's too: the run ends at once, with
// what was saved said in queue order, and the exit code of a sheet not saved.
TEST_F(UnattendedFolderRunTest, StopAllStopsEveryMovieBeingMade) {
  TestFolder folder("worker_jobs_stop");
  TestFolder output("worker_jobs_stop_out");
  for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi"})
    ASSERT_TRUE(folder.CopyIn(Movie("withsound.avi"), name));
  app.settings.Dir_Flag = 0;
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  fields.rows = 40;
  const Result result =
      RunUnattended(fields, 3, [this] { PressPreviewCommand(IDM_PREVIEW_STOP_ALL); });

  EXPECT_EQ(3, app.run.MostMoviesAtOnce());
  EXPECT_EQ(kExitSheetNotSaved, result.exitCode);
  EXPECT_EQ("", result.errors);
  // Whatever was saved before the stop came, said in the queue's order.
  const std::vector<std::string> saved = output.FileNames();
  EXPECT_LT(saved.size(), 3u);
  std::string lines;
  for (const std::string& name : saved)
    lines += output.PathOf(name) + "\r\n";
  EXPECT_EQ(lines, result.output);
}

// Numbered sheets made several at once take the numbers one movie at a time gives them: each in
// queue order, none for the movie that fails. Skipping numbered sheets made before needs each
// number before its movie is opened, so such a run makes one at a time.
TEST_F(UnattendedFolderRunTest, NumberedSheetsTakeTheirNumbersInQueueOrder) {
  TestFolder folder("worker_jobs_numbered");
  TestFolder output("worker_jobs_numbered_out");
  ASSERT_TRUE(CopyMovies(folder, {{"withsound.avi", "a.avi"},
                                  {"notmovie.avi", "b.avi"},
                                  {"portrait.avi", "c.avi"},
                                  {"bars352.avi", "d.avi"},
                                  {"portrait.avi", "e.avi"}}));
  RunFields fields = HalfSizeFolderRun(folder.path, output.path);
  fields.rows = 6;
  const Result result = RunUnattended(fields, 3);

  EXPECT_EQ(3, app.run.Jobs());
  EXPECT_EQ(3, app.run.MostMoviesAtOnce());
  std::string lines;
  for (const char* name : {"sheet007.bmp", "sheet008.bmp", "sheet009.bmp", "sheet010.bmp"})
    lines += output.PathOf(name) + "\r\n";
  EXPECT_EQ(lines, result.output);
  EXPECT_EQ(folder.PathOf("b.avi") + ": " + kTextFileRefused + "\r\n", result.errors);
  EXPECT_EQ(11, app.run.SerialNumber());
  const int portrait = Layout(kPortraitFrame, fields).sheetWidth;
  const int bars = Layout(kBarsFrame, fields).sheetWidth;
  const int sound = Layout({320, 240}, fields).sheetWidth;
  ASSERT_NE(portrait, bars);
  ASSERT_NE(sound, bars);
  EXPECT_EQ(sound, BmpSize(output.PathOf("sheet007.bmp")).cx);
  EXPECT_EQ(portrait, BmpSize(output.PathOf("sheet008.bmp")).cx);
  EXPECT_EQ(bars, BmpSize(output.PathOf("sheet009.bmp")).cx);
  EXPECT_EQ(portrait, BmpSize(output.PathOf("sheet010.bmp")).cx);
}

TEST_F(UnattendedFolderRunTest, SkippingNumberedSheetsMakesOneAtATime) {
  TestFolder folder("worker_jobs_numbered_skip");
  TestFolder output("worker_jobs_numbered_skip_out");
  for (const char* name : {"a.avi", "b.avi", "c.avi"})
    ASSERT_TRUE(folder.CopyIn(Movie("bars352.avi"), name));
  ASSERT_TRUE(output.WriteFile("sheet008.bmp", "made before"));
  app.settings.SkipExisting = true;
  const Result result = RunUnattended(HalfSizeFolderRun(folder.path, output.path), 3);
  EXPECT_EQ(1, app.run.Jobs());
  EXPECT_EQ(1, app.run.MostMoviesAtOnce());
  EXPECT_EQ(output.PathOf("sheet007.bmp") + "\r\n" + output.PathOf("sheet009.bmp") + "\r\n",
            result.output);
  EXPECT_EQ("made before", output.ReadFile("sheet008.bmp"));
}

TEST_F(UnattendedFolderRunTest, MoviesSharingASheetNameAreMadeOneAtATime) {
  TestFolder folder("worker_jobs_shared");
  TestFolder output("worker_jobs_shared_out");
  ASSERT_TRUE(CopyMovies(
      folder, {{"portrait.avi", "a.avi"}, {"bars352.avi", "A.mpg"}, {"bars352.avi", "b.avi"}}));
  app.settings.Dir_Flag = 0;
  app.settings.Dir_ExtName.Assign("avi;mpg");
  const Result result = RunUnattended(HalfSizeFolderRun(folder.path, output.path), 3);
  EXPECT_EQ(1, app.run.Jobs());
  EXPECT_EQ(1, app.run.MostMoviesAtOnce());
  EXPECT_EQ(kExitEverySheetSaved, result.exitCode);
  // The later movie's sheet replaced the earlier one's, as one movie at a time always did.
  EXPECT_EQ(Layout(kBarsFrame, HalfSizeFolderRun("", "")).sheetWidth,
            BmpSize(output.PathOf("a.bmp")).cx);
}

}  // namespace
