/*
 * Runs a CaptureWorker on a second thread while the test's thread handles messages, and supplies
 * the jobs, expected events and expected frames the result is compared with. The fixture, the
 * bench and RunWorker all end in RunWorkerWith, which gathers the observer's events and the
 * message boxes into a WorkerRun. Pictures are checked by reading the frame number from the
 * barcode in a cell and comparing it with the one computed from the cell's moment.
 */
#include "WorkerTestSupport.h"

#include <cstring>
#include <thread>

#include "capture/CaptureWorker.h"
#include "capture/DirectShowSource.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "sheet/SheetLayout.h"
#include "tests/common/WindowDriving.h"

const char kOpenFailed[] = "DirectShowの初期化に失敗";
const char kUnsupportedFormat[] = "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです";
const char kNoVideo[] = "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません";

namespace {

// Longest single wait in the message loop, so the time limit is checked even when no message
// arrives.
constexpr DWORD kPumpSliceMs = 20;

// One bit for each bar, which allows frame numbers from 0 to 65535.
constexpr int kBars = 16;
// Bars are sampled at their middles; a level between these is neither black nor white.
constexpr int kBlackBelow = 64;
// Levels from 64 to 192, both included, make ReadFrameNumber give up with -1.
constexpr int kWhiteAbove = 192;

// Level of one pixel; the barcode is grey, so green stands for all three.
int Level(const DibImage& image, LONG x, LONG y) {
  // A point without a pixel gives -1, which ReadFrameNumber treats as unreadable and not as black.
  const BYTE* pixel = image.PixelAddress(x, y);
  return pixel ? pixel[1] : -1;
}

// The division rounds down, so a frame lasts until just before the next one starts: 399999 is
// still frame 0 and 400000 is frame 1.
int FrameAt(LONGLONG moment) {
  return static_cast<int>(moment / kMediaTimePerFrame);
}

// Starts at the highest byte and shifts down to the lowest: 10 02 00 00 in hexadecimal gives
// 0x210, or 528. The caller makes sure that four bytes exist from `at` on.
uint32_t LittleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// An event the worker's thread sets when it is done.
class DoneEvent {
 public:
  // Manual reset, so the event stays set once the worker is done, whenever the waiting thread
  // looks.
  DoneEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~DoneEvent() {
    if (handle_)
      CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  DoneEvent(const DoneEvent&) = delete;
  DoneEvent& operator=(const DoneEvent&) = delete;

  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::vector<DirectShowOpenFailure> DirectShowOpenFailures() {
  using Failure = DirectShowSource::Failure;
  // 0x40242 has its top bit clear, which makes it a success HRESULT, unlike the two 0x8007 codes.
  // Testing for failed codes alone would let the partial render through.
  return {
      {"missing file", TestMovie("missing.avi"), "DirectShow error 0x80070002", Failure::kRender},
      {"a partial render", TestMovie("subtitled.mkv"), "DirectShow error 0x40242",
       Failure::kRender},
      {"rendered, but no video", TestMovie("tone.wav"), kNoVideo, Failure::kNoVideo},
      {"path longer than RenderFile takes", TestMovie(std::string(600, 'a').c_str()),
       "DirectShow error 0x800700ce", Failure::kRender},
  };
}

void FillFileJob(MovieJob& job,
                 const std::string& movie,
                 const std::string& outputFolder,
                 RecordingObserver& observer) {
  job.moviePath.Assign(movie.c_str());
  job.naming.movieFolder.Clear();
  // Reads the path assigned above, so moviePath has to be set first.
  job.moviePath.GetFileNamePart(job.naming.movieName);
  // Starts from the default layout, so a job used before keeps no old layout values in fields not
  // set below.
  job.layout = SheetLayoutInput();
  job.layout.cellWidth = 50;
  job.layout.cellHeight = 50;
  job.layout.sizeInPercent = true;
  job.layout.keepAspect = false;
  job.layout.columns = 2;
  job.layout.rows = 1;
  job.useTimeWindow = false;
  job.timeStart = 0;
  job.timeEnd = 0;
  job.effect = Effect::kNone;
  job.naming.outputFolder.Assign(outputFolder.c_str());
  job.naming.imageName.Assign("sheet");
  job.naming.format = ImageFormat::kBmp;
  job.naming.folderRun = false;
  job.naming.dirFlag = 0;
  job.naming.dirExFlag = 0;
  job.naming.dirCol = 0;
  job.naming.serialNumber = 0;
  job.confirmOverwrite = false;
  job.jpegQuality = 85;
  job.progressive = 0;
  job.quietWarnings = false;
  job.observer = &observer;
}

// Call it after FillFileJob, which clears the movie folder and the folder-run flag and would undo
// this.
void MakeFolderRunJob(MovieJob& job, const std::string& folder, const std::string& name) {
  job.naming.folderRun = true;
  job.naming.movieFolder.Assign(folder.c_str());
  job.naming.movieName.Assign(name.c_str());
  job.moviePath.Assign((folder + "\\" + name).c_str());
}

WorkerRun RunWorker(const MovieJob& job,
                    SheetCanvas& sheet,
                    const std::atomic<StopRequest>& stopRequest,
                    RecordingObserver& observer,
                    const ProbeWindow& probe,
                    int answer,
                    std::function<void(const WorkerEvent&)> onEvent) {
  // Stays alive until RunWorkerWith has joined the worker's thread, which uses it by reference.
  DirectShowSource source;
  return RunWorkerWith(source, job, sheet, stopRequest, observer, probe, answer,
                       std::move(onEvent));
}

WorkerRun RunWorkerWith(FrameSource& source,
                        const MovieJob& job,
                        SheetCanvas& sheet,
                        const std::atomic<StopRequest>& stopRequest,
                        RecordingObserver& observer,
                        const ProbeWindow& probe,
                        int answer,
                        std::function<void(const WorkerEvent&)> onEvent,
                        DWORD limitMs) {
  WorkerRun run;
  observer.Clear();
  // Set before the thread starts, because the worker's thread calls it.
  observer.onEvent = std::move(onEvent);
  MessageBoxAnswerer answerer(answer, {probe.hwnd});
  CaptureWorker worker(job, source, sheet, stopRequest);
  DoneEvent done;
  HANDLE doneHandle = done.Handle();
  std::thread thread([&worker, doneHandle] {
    worker.Run();
    SetEvent(doneHandle);
  });
  const DWORD start = GetTickCount();
  bool reported = false;
  for (;;) {
    // Wakes for the done event, for a message, or after 20 ms. A plain wait would block a worker
    // that sends a message to a window of this thread, and neither would go on.
    const DWORD woke = MsgWaitForMultipleObjects(1, &doneHandle, FALSE, kPumpSliceMs, QS_ALLINPUT);
    PumpMessages();
    if (woke == WAIT_OBJECT_0)
      break;
    // A hung worker still holds this frame's objects: it is waited for all the same.
    if (!reported && GetTickCount() - start > limitMs) {
      // Reported once only, though the loop keeps turning until the worker ends.
      ADD_FAILURE() << "the worker still runs after " << limitMs << " ms";
      reported = true;
    }
  }
  // Stays false for a worker that went over the limit and returned later.
  run.ended = !reported;
  thread.join();
  // Handles what was posted between the last turn of the loop and the end of the thread.
  PumpMessages();
  run.boxes = answerer.Stop();
  // Copied after the join, when the worker can add no more events.
  run.events = observer.Events();
  // The observer outlives this call, while the callback may refer to locals of the test.
  observer.onEvent = nullptr;
  return run;
}

// The count starts again with each Open, and the engine is noted even when opening fails.
bool WatchedMovieSource::Open(const char* path, TextBuffer& failure) {
  framesGiven = 0;
  const bool opened = MovieSource::Open(path, failure);
  engine = ActiveEngine();
  return opened;
}

void WatchedMovieSource::ExpectMoments(LONGLONG first, LONGLONG interval, int count) {
  MovieSource::ExpectMoments(first, interval, count);
  // Asked after the base class has been told the moments, and kept in a field for the test to read
  // after the run.
  readAhead = ReadingAhead();
}

bool WatchedMovieSource::FrameAt(LONGLONG moment, DibImage& frame) {
  const bool given = MovieSource::FrameAt(moment, frame);
  framesGiven += given ? 1 : 0;
  // Noted again after each request, so a change of engine during the run is seen.
  engine = ActiveEngine();
  return given;
}

void WorkerBench::FillGridJob(MovieJob& job, const std::string& movie, int grid) {
  // The order matters: FillFileJob sets 2 columns by 1 row, which MakeGridJob then replaces.
  FillFileJob(job, movie, output.path, observer);
  MakeGridJob(job, grid, observer.CellPainted());
}

WorkerRun WorkerBench::Run(FrameSource& source,
                           const MovieJob& job,
                           SheetCanvas& sheet,
                           std::function<void(const WorkerEvent&)> onEvent) {
  return RunWorkerWith(source, job, sheet, stop, observer, preview, IDOK, std::move(onEvent));
}

void MakeGridJob(MovieJob& job, int grid, HANDLE cellPainted) {
  job.layout.columns = grid;
  job.layout.rows = grid;
  job.cellPainted = cellPainted;
}

void RunOnOwnThread(const std::function<void()>& body) {
  // A fatal assertion in `body` leaves only `body`; the caller carries on after the join.
  std::thread thread(body);
  thread.join();
}

void ExpectWholeClip(FrameSource& source, SIZE frame) {
  EXPECT_EQ(frame.cx, source.FrameSize().cx);
  EXPECT_EQ(frame.cy, source.FrameSize().cy);
  // A start value that is wrong for both ends, so a source that leaves them untouched fails the
  // checks.
  LONGLONG earliest = -1;
  LONGLONG latest = -1;
  source.SeekableRange(earliest, latest);
  EXPECT_EQ(0, earliest);
  EXPECT_EQ(kClipLength, latest);
}

std::vector<WorkerEvent> SheetPosts(SIZE sheet,
                                    int columns,
                                    int boxHeight,
                                    int cellsDone,
                                    int cellCount,
                                    int saved) {
  using Kind = WorkerEvent::Kind;
  std::vector<WorkerEvent> events = {
      {Kind::kSheetReady, static_cast<int>(sheet.cx), static_cast<int>(sheet.cy)}};
  // A stopped run has already begun its next cell. With 2 columns and 2 of 4 cells done, 3 cells
  // count as started: cell 2 opens the second row and adds RowStarted(boxHeight), but no
  // CellLanded. With 4 of 4 done there is no further cell to begin.
  const int cellsStarted = cellsDone < cellCount ? cellsDone + 1 : cellsDone;
  for (int cell = 0; cell < cellsStarted; ++cell) {
    if (cell % columns == 0)
      events.push_back({Kind::kRowStarted, cell / columns * boxHeight, 0});
    if (cell < cellsDone)
      events.push_back({Kind::kCellLanded, 0, 0});
  }
  events.push_back({Kind::kFinished, saved, 0});
  return events;
}

std::vector<WorkerEvent> PostsWithoutSheet() {
  return {{WorkerEvent::Kind::kFinished, 0, 0}};
}

std::vector<LONGLONG> SheetMoments(FrameSource& source, int cellCount) {
  SamplingPlanInput input;
  source.SeekableRange(input.earliest, input.latest);
  input.cellCount = cellCount;
  const SamplingPlan plan = ComputeSamplingPlan(input);
  std::vector<LONGLONG> moments;
  for (int cell = 0; cell < cellCount; ++cell)
    moments.push_back(plan.firstMoment + cell * plan.interval);
  return moments;
}

int FrameShownAt(LONGLONG moment) {
  if (moment < 0)
    return 0;
  // 19999999 falls in frame 49 by division; 20000000 would give 50, which the clip does not have,
  // so it is held at 49.
  return moment < kClipLength ? FrameAt(moment) : kClipFrames - 1;
}

::testing::AssertionResult IsBmpOfSheet(const std::string& path, const DibImage& sheet) {
  const std::string file = ReadWholeFile(path);
  const size_t headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  // The size is tested first because both headers, 54 bytes together, are copied out below.
  if (file.size() < headers || file.compare(0, 2, "BM") != 0)
    return ::testing::AssertionFailure()
           << path << ": no BMP header in " << file.size() << " bytes";
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER info;
  std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
  std::memcpy(&info, file.data() + sizeof(fileHeader), sizeof(info));
  // Uses the stride because BMP rows are padded to a multiple of four bytes: 50 pixels of 24 bits
  // take 152 bytes, not 150.
  const size_t pixelBytes = static_cast<size_t>(sheet.Stride()) * sheet.Height();
  // Bytes 2 to 5 hold the file size the header declares. The height must match with its sign, so a
  // file stored top-down, with a negative height, is refused. The pixels must end exactly where
  // the file does.
  if (LittleEndian32(file, 2) != file.size() || info.biWidth != sheet.Width() ||
      info.biHeight != sheet.Height() || info.biBitCount != 24 || sheet.BytesPerPixel() != 3 ||
      fileHeader.bfOffBits + pixelBytes != file.size()) {
    return ::testing::AssertionFailure()
           << path << ": " << file.size() << " bytes, declared " << LittleEndian32(file, 2) << ", "
           << info.biWidth << "x" << info.biHeight << " at " << info.biBitCount
           << " bits, pixels from " << fileHeader.bfOffBits << "; the sheet is " << sheet.Width()
           << "x" << sheet.Height();
  }
  if (std::memcmp(file.data() + fileHeader.bfOffBits, sheet.Bits(), pixelBytes) != 0)
    return ::testing::AssertionFailure() << path << ": the pixels differ from the sheet's";
  return ::testing::AssertionSuccess();
}

const std::vector<MovieClip>& CodecClips() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Entries without a third value leave `shown` at 0, and ShownSize then gives the frame
  // size.
  static const std::vector<MovieClip> clips = {
      {"codecs\\prores.mov", {320, 240}},
      {"codecs\\prores.mkv", {320, 240}},
      {"codecs\\dnxhr.mov", {320, 240}},
      {"codecs\\dnxhr.mxf", {320, 240}},
      {"codecs\\cfhd.mov", {320, 240}},
      {"codecs\\cinepak.avi", {320, 240}},
      {"codecs\\cinepak.mov", {320, 240}},
      {"codecs\\msvideo1.avi", {320, 240}},
      {"codecs\\smc.mov", {320, 240}},
      {"codecs\\rpza.mov", {320, 240}},
      {"codecs\\qtrle.mov", {320, 240}},
      {"codecs\\png.mov", {320, 240}},
      {"codecs\\svq1.mov", {320, 240}},
      {"codecs\\flv1.flv", {320, 240}},
      {"codecs\\flashsv.flv", {320, 240}},
      {"codecs\\h264.flv", {320, 240}},
      {"codecs\\h263.3gp", {352, 288}},
      {"codecs\\rv10.rm", {320, 240}},
      {"codecs\\rv20.rm", {320, 240}},
      {"codecs\\wmv1.wmv", {320, 240}},
      {"codecs\\mpeg2.mxf", {320, 240}},
      {"codecs\\msmpeg4v2.avi", {320, 240}},
      {"codecs\\msmpeg4v3.avi", {320, 240}},
      {"codecs\\mjpeg.avi", {320, 240}},
      {"codecs\\mjpeg.mov", {320, 240}},
      {"codecs\\huffyuv.avi", {320, 240}},
      {"codecs\\ffv1.mkv", {320, 240}},
      {"codecs\\utvideo.avi", {320, 240}},
      {"codecs\\magicyuv.avi", {320, 240}},
      {"codecs\\asv1.avi", {320, 240}},
      {"codecs\\zmbv.avi", {320, 240}},
      {"codecs\\raw.avi", {320, 240}},
      // PAL DV's 4:3 pixels, 16:15, which the AVI's own header calls square.
      {"codecs\\dv.dv", {720, 576}, {768, 576}},
      {"codecs\\dv.avi", {720, 576}},
      {"codecs\\theora.ogv", {320, 240}},
      {"codecs\\vp8.webm", {320, 240}},
      {"codecs\\vp8.ivf", {320, 240}},
      {"codecs\\h264-422.mkv", {320, 240}},
      {"codecs\\h264-444-10bit.mkv", {320, 240}},
      {"codecs\\ffv1-12bit.mkv", {320, 240}},
      {"codecs\\prores4444.mov", {320, 240}},
      {"codecs\\qtrle-argb.mov", {320, 240}},
      {"codecs\\png-rgba.mov", {320, 240}},
      {"codecs\\ffv1-yuva.mkv", {320, 240}},
  };
  return clips;
}

int ReadFrameNumber(const DibImage& image, const RECT& picture) {
  const LONG width = picture.right - picture.left;
  const LONG height = picture.bottom - picture.top;
  // A quarter of the way down, the middle of the upper half, where the barcode lies.
  const LONG y = picture.top + height / 4;
  int number = 0;
  for (int bar = 0; bar < kBars; ++bar) {
    // The middle of each bar, away from edges blurred by scaling. In a picture 320 wide, bar 0 is
    // read 10 pixels from the left, bar 1 at 30 and bar 15 at 310.
    const LONG x = picture.left + (2 * bar + 1) * width / (2 * kBars);
    const int level = Level(image, x, y);
    // The leftmost bar is the lowest bit: white in bars 0 and 2 alone gives 5.
    if (level > kWhiteAbove)
      number |= 1 << bar;
    else if (level < 0 || level >= kBlackBelow)
      return -1;
  }
  return number;
}

bool HasClipColourBelow(const DibImage& image, const RECT& picture) {
  // The middle of the lower half. The wide limits below leave room for the colour shifts of lossy
  // codecs and conversions.
  const BYTE* pixel = image.PixelAddress((picture.left + picture.right) / 2,
                                         picture.top + (picture.bottom - picture.top) * 3 / 4);
  // Made as red 220, green 90, blue 30.
  return pixel && pixel[2] > 170 && pixel[1] > 50 && pixel[1] < 130 && pixel[0] < 70;
}

bool IsBlack(const DibImage& image, const RECT& area) {
  // An empty rectangle counts as black, since no pixel is looked at; one that reaches a point
  // without a pixel does not.
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const BYTE* pixel = image.PixelAddress(x, y);
      if (!pixel || pixel[0] || pixel[1] || pixel[2])
        return false;
    }
  }
  return true;
}

int ExpectedFrame(int cell, int cellCount, LONGLONG clipLength) {
  // For cell 1 of 4 on the 20000000-unit clip the interval is 5000000 and the middle 7500000,
  // which is 18.75 frames in and so frame 18.
  const LONGLONG interval = clipLength / cellCount;
  return FrameAt(interval / 2 + cell * interval);
}

int ExpectedFrameInWindow(int cell, int cellCount, int startSeconds) {
  const LONGLONG start = startSeconds * kMediaTimePerSecond;
  // Only the rest of the clip is divided. From second 1 with 2 cells, the interval is 5000000, and
  // the middles 12500000 and 17500000 show frames 31 and 43.
  const LONGLONG interval = (kClipLength - start) / cellCount;
  return FrameAt(start + interval / 2 + cell * interval);
}

void ExpectWorkerWarning(const MessageBoxSeen& box, const std::string& text) {
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(DefaultMessageBoxCaption(), box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  // Holds only when called from the test's thread, not from an onEvent callback, which runs on the
  // worker's.
  EXPECT_NE(GetCurrentThreadId(), box.threadId) << "the worker's own thread shows its warnings";
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(1u, box.probesEnabled.size());
  EXPECT_TRUE(box.probesEnabled[0]) << "the preview window stays usable";
}

void WorkerFixture::SetUp() {
  // A fatal failure here makes googletest skip the test's body.
  ASSERT_FALSE(TestMovie("").empty())
      << "PINDAREL_TEST_MOVIES names no folder: scripts/test.sh makes the movies and sets it";
  ASSERT_TRUE(preview_.hwnd);
  output_ = WorkingFolder() + "\\" + folderName_;
  CreateDirectoryA(output_.c_str(), nullptr);
}

void WorkerFixture::TearDown() {
  // RemoveDirectoryA removes only an empty folder, so the files go first.
  for (const std::string& name : FilesIn(output_))
    DeleteFileA((output_ + "\\" + name).c_str());
  RemoveDirectoryA(output_.c_str());
}

WorkerRun WorkerFixture::Run(const MovieJob& job,
                             int answer,
                             std::function<void(const WorkerEvent&)> onEvent) {
  // The sheet belongs to the fixture, so its image is still there after the run to compare with
  // the saved file.
  return RunWorker(job, sheet_, stop_, observer_, preview_, answer, std::move(onEvent));
}
