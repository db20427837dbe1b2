#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ProbeWindow.h"
#include "capture/MovieSource.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "harness/ProgramTexts.h"
#include "harness/RecordingObserver.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"

class DibImage;
class FrameSource;
class SheetCanvas;
struct MovieJob;

// Texts the capture layer shows, in code page 932.
extern const char kOpenFailed[];         // "DirectShowの初期化に失敗"
extern const char kUnsupportedFormat[];  // "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです"
extern const char kNoVideo[];            // "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません"

// The clips: 2 seconds at 25 frames a second, in 100-ns media time.
constexpr LONGLONG kClipLength = 20000000;
constexpr LONGLONG kMediaTimePerFrame = 400000;
constexpr int kClipFrames = 50;

// A worker that takes longer than this is taken as hung.
constexpr DWORD kWorkerRunLimitMs = 30000;

// A file run's job as run control fills it from the main dialog's fields: the sheet "sheet" as
// BMP in `outputFolder`, 50 % cells, 2 columns by 1 row, no time window, no effect, JPEG quality
// 85 baseline, no overwrite question, warnings shown, progress told to `observer`.
void FillFileJob(MovieJob& job,
                 const std::string& movie,
                 const std::string& outputFolder,
                 RecordingObserver& observer);
// Lays the job's cells out `grid` by `grid` and has the worker wait for `cellPainted` after
// each one, as the preview window signals it.
void MakeGridJob(MovieJob& job, int grid, HANDLE cellPainted);
// Makes it a folder run's job for the movie `name` in `folder`.
void MakeFolderRunJob(MovieJob& job, const std::string& folder, const std::string& name);

// A movie DirectShow cannot open: what it says, and at which step it failed.
struct DirectShowOpenFailure {
  const char* label;
  std::string path;
  std::string failure;
  DirectShowSource::Failure kind;
};
// A missing file, a partial render, sound without video and a path too long for RenderFile.
std::vector<DirectShowOpenFailure> DirectShowOpenFailures();

// What one worker did, as its observer and the message boxes saw it.
struct WorkerRun {
  bool ended = false;               // the worker returned within the time limit
  std::vector<WorkerEvent> events;  // everything the worker told, in order
  std::vector<MessageBoxSeen> boxes;
};

// Runs a CaptureWorker with a DirectShowSource over `job` (whose observer is `observer`) on a
// thread of its own to its end, while this thread handles its messages with `probe` standing
// where the preview would; message boxes are answered with `answer`. `onEvent` runs on the
// worker's thread as each event is told, before the worker goes on.
WorkerRun RunWorker(const MovieJob& job,
                    SheetCanvas& sheet,
                    const std::atomic<StopRequest>& stopRequest,
                    RecordingObserver& observer,
                    const ProbeWindow& probe,
                    int answer = IDOK,
                    std::function<void(const WorkerEvent&)> onEvent = {});

// The same with the frame source given, waited for up to `limitMs`. When the job has the
// observer's cellPainted event, the observer signals it for every cell at once, as the preview
// window does once it has painted the cell, so the worker does not pause between cells.
WorkerRun RunWorkerWith(FrameSource& source,
                        const MovieJob& job,
                        SheetCanvas& sheet,
                        const std::atomic<StopRequest>& stopRequest,
                        RecordingObserver& observer,
                        const ProbeWindow& probe,
                        int answer = IDOK,
                        std::function<void(const WorkerEvent&)> onEvent = {},
                        DWORD limitMs = kWorkerRunLimitMs);

// What a test running the worker on a grid job needs: the observer, a window where the preview
// would stand, a folder for the sheets and the stop request.
struct WorkerBench {
  explicit WorkerBench(const char* folderName) : output(folderName) {}

  // A file run's job for `movie` into the folder, `grid` by `grid` cells, waiting for the paint.
  void FillGridJob(MovieJob& job, const std::string& movie, int grid);
  // RunWorkerWith on this bench's observer, window and stop request, message boxes answered OK.
  WorkerRun Run(FrameSource& source,
                const MovieJob& job,
                SheetCanvas& sheet,
                std::function<void(const WorkerEvent&)> onEvent = {});

  RecordingObserver observer;
  ProbeWindow preview;
  TestFolder output;
  std::atomic<StopRequest> stop{StopRequest::kNone};
};

// A fixture for tests that run the worker through DirectShow into a folder of their own, made in
// the working folder before each test and emptied and removed after it.
class WorkerFixture : public ::testing::Test {
 protected:
  explicit WorkerFixture(const char* folderName) : folderName_(folderName) {}
  void SetUp() override;
  void TearDown() override;
  // RunWorker on the fixture's sheet, stop request, observer and window.
  WorkerRun Run(const MovieJob& job,
                int answer = IDOK,
                std::function<void(const WorkerEvent&)> onEvent = {});

  // The jobs of const members point at it.
  mutable RecordingObserver observer_;
  ProbeWindow preview_;
  SheetCanvas sheet_;
  std::atomic<StopRequest> stop_{StopRequest::kNone};
  std::string output_;

 private:
  const char* folderName_;
};

// The real MovieSource, remembering after the worker has closed it which engine read its last
// frame (or, before any, which one its last Open chose) and how many frames it gave since.
class WatchedMovieSource : public MovieSource {
 public:
  bool Open(const char* path, TextBuffer& failure) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;

  void ExpectMoments(LONGLONG first, LONGLONG interval, int count) override;

  Engine engine = Engine::kNone;
  int framesGiven = 0;
  // Whether the moments the worker announced were read ahead.
  bool readAhead = false;
};

// Runs `body` on a thread of its own, as each worker has one, and waits for it.
void RunOnOwnThread(const std::function<void()>& body);

// Checks that `source`, just opened on a test clip, gives frames of size `frame` and can be
// sought over the whole clip, from 0 to kClipLength.
void ExpectWholeClip(FrameSource& source, SIZE frame);

// What the worker tells for a sheet of size `sheet` whose boxes stand in `columns` columns,
// `boxHeight` high: SheetReady(width, height), then RowStarted(top) at the start of every row and
// CellLanded after every cell, for the first `cellsDone` of `cellCount` cells; a run stopped
// before cell `cellsDone` has told that cell's RowStarted when the cell starts a row.
// Finished(saved) last.
std::vector<WorkerEvent> SheetPosts(SIZE sheet,
                                    int columns,
                                    int boxHeight,
                                    int cellsDone,
                                    int cellCount,
                                    int saved);
// A job that failed before there was a sheet: Finished(0) only.
std::vector<WorkerEvent> PostsWithoutSheet();

// The moments the worker asks its source for on a sheet of `cellCount` cells, without a time
// window, from the source's seekable range.
std::vector<LONGLONG> SheetMoments(FrameSource& source, int cellCount);
// The clip's frame whose display interval holds `moment`: the first frame before the start, the
// last one past the end.
int FrameShownAt(LONGLONG moment);
// The BMP file at `path` is whole and holds exactly the pixels of `sheet`, a 24-bit image.
::testing::AssertionResult IsBmpOfSheet(const std::string& path, const DibImage& sheet);

// A generated clip, its frame size and, when its pixels are not square, the size it is shown at.
struct MovieClip {
  const char* movie;
  SIZE frame;
  SIZE shown = {0, 0};
  SIZE ShownSize() const { return shown.cx ? shown : frame; }
};
// One clip for each video codec the libraries read that Debian's ffmpeg writes, in the
// containers users meet it in (codecs/): professional and old Windows and QuickTime codecs,
// palette, 4:2:2, 4:4:4, 10- and 12-bit pictures, pictures with alpha, lossless and raw ones.
// A Windows without codec packs reads none of them through DirectShow.
const std::vector<MovieClip>& CodecClips();

// The frame number a cell's barcode shows, -1 when a bar is neither clearly black nor white.
// The rectangle is the drawn picture of the cell, in pixels from the image's top-left corner.
int ReadFrameNumber(const DibImage& image, const RECT& picture);
// The field below the barcode has the clip's orange-red, in blue-green-red bytes.
bool HasClipColourBelow(const DibImage& image, const RECT& picture);
// Every byte of the rectangle is 0.
bool IsBlack(const DibImage& image, const RECT& area);
// The frame shown at the middle of cell k of n, on a clip of `clipLength`.
int ExpectedFrame(int cell, int cellCount, LONGLONG clipLength = kClipLength);
// The same with the time window from `startSeconds` to the end.
int ExpectedFrameInWindow(int cell, int cellCount, int startSeconds);

// Checks a warning box from the worker: exact text, default caption, no owner, OK only, warning
// icon, shown by another thread than this one, and the preview window (probe 0) left usable.
void ExpectWorkerWarning(const MessageBoxSeen& box, const std::string& text);
