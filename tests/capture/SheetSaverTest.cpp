#include "capture/SheetSaver.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WorkerTestSupport.h"
#include "base/FileHelpers.h"
#include "capture/MovieJob.h"
#include "capture/WorkerWarning.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"

namespace {

const int kSheetWidth = 61;  // odd, so BMP rows carry padding
const int kSheetHeight = 37;
const char kMarker[] = "an older file";

constexpr BYTE kJpegMarkerStart = 0xFF;
constexpr BYTE kBaselineFrame = 0xC0;
constexpr BYTE kExtendedFrame = 0xC1;
constexpr BYTE kProgressiveFrame = 0xC2;

// The start-of-frame marker of a JPEG file (0xC0 baseline, 0xC2 progressive), 0 if none.
int FrameMarker(const std::string& jpeg) {
  const size_t kSoiSize = 2;
  const size_t kSegmentHead = 4;
  size_t at = kSoiSize;
  while (at + kSegmentHead <= jpeg.size() && static_cast<BYTE>(jpeg[at]) == kJpegMarkerStart) {
    const BYTE marker = static_cast<BYTE>(jpeg[at + 1]);
    if (marker == kBaselineFrame || marker == kExtendedFrame || marker == kProgressiveFrame)
      return marker;
    const size_t length = (static_cast<size_t>(static_cast<BYTE>(jpeg[at + 2])) << 8) |
                          static_cast<BYTE>(jpeg[at + 3]);
    at += 2 + length;
  }
  return 0;
}

// A hidden window of the calling thread, destroyed with the holder unless already gone.
class PlainWindow {
 public:
  PlainWindow()
      : hwnd(CreateWindowExA(0,
                             "STATIC",
                             "probe",
                             WS_POPUP,
                             0,
                             0,
                             10,
                             10,
                             nullptr,
                             nullptr,
                             GetModuleHandleA(nullptr),
                             nullptr)) {}
  ~PlainWindow() {
    if (IsWindow(hwnd))
      DestroyWindow(hwnd);
  }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  HWND hwnd;
};

// Probe 0 of every answerer here is a window of the thread that shows the boxes.
constexpr size_t kOwnThreadProbe = 0;
constexpr size_t kSecondProbe = 1;

// The standard warning: no owner, the system's caption, OK, warning icon, and task-modal,
// which disables the showing thread's windows while it is up.
void ExpectSaveFailedWarning(const MessageBoxSeen& box) {
  static const std::string defaultCaption = DefaultMessageBoxCaption();
  EXPECT_EQ(kSaveFailed, box.text);
  EXPECT_EQ(defaultCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  ASSERT_LT(kOwnThreadProbe, box.probesEnabled.size());
  EXPECT_FALSE(box.probesEnabled[kOwnThreadProbe]) << "MB_TASKMODAL disables the thread's windows";
}

// The helper's failures name the line that called it.
#define EXPECT_SAVE_FAILED_WARNING(box)  \
  do {                                   \
    SCOPED_TRACE("save failed warning"); \
    ExpectSaveFailedWarning(box);        \
  } while (0)

// A filled sheet, a job for a file run that saves it as "sheet" JPEG (quality 85, baseline) in
// an output folder of its own, the observer the question goes to, a window of this thread in the
// preview window's place and a second one in the main dialog's.
class SaveSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(preview.hwnd);
    ASSERT_TRUE(other.hwnd);
    ASSERT_TRUE(sheet.Create(kSheetWidth, kSheetHeight, 24, nullptr));
    for (int y = 0; y < kSheetHeight; ++y) {
      for (int x = 0; x < kSheetWidth; ++x) {
        BYTE* pixel = sheet.PixelAddress(x, y);
        pixel[0] = static_cast<BYTE>(x * 4);
        pixel[1] = static_cast<BYTE>(y * 6);
        pixel[2] = static_cast<BYTE>((x ^ y) * 8);
      }
    }
    job.naming.outputFolder.Assign(out.path.c_str());
    job.naming.imageName.Assign("sheet");
    job.naming.format = ImageFormat::kJpeg;
    job.jpegQuality = 85;
    job.progressive = 0;
    job.observer = &observer;
  }

  // SaveSheet on this thread; the overwrite question is answered Yes when `answer` is IDYES, and
  // every box it shows is answered with `answer` and collected.
  bool Save(int answer, std::vector<MessageBoxSeen>& boxes) {
    observer.overwriteAnswer = answer == IDYES;
    MessageBoxAnswerer answerer(answer, {preview.hwnd, other.hwnd});
    const bool saved = SaveSheet(job, sheet);
    boxes = answerer.Stop();
    return saved;
  }

  std::string Reference(const char* name, bool bmp, int quality, int progressive) {
    const std::string path = references.PathOf(name);
    const int written =
        bmp ? sheet.SaveBmp(path.c_str()) : sheet.SaveJpeg(path.c_str(), quality, progressive);
    EXPECT_EQ(1, written);
    return ReadWholeFile(path);
  }

  TestFolder out{"save_out"};
  TestFolder movies{"save_movies"};
  TestFolder references{"save_references"};
  RecordingObserver observer;
  ProbeWindow preview;
  PlainWindow other;
  DibImage sheet;
  MovieJob job;
};

TEST_F(SaveSheetTest, BmpIsWrittenAsSaveBmpWritesIt) {
  job.naming.format = ImageFormat::kBmp;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_TRUE(Save(IDOK, boxes));
  EXPECT_TRUE(boxes.empty());
  const std::string written = ReadWholeFile(out.PathOf("sheet.bmp"));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), written);
  EXPECT_EQ(0u, written.rfind("BM", 0));
  EXPECT_FALSE(FileExists(out.PathOf("sheet.jpg").c_str()));
}

TEST_F(SaveSheetTest, JpegGetsTheQualityAndProgressiveSettings) {
  struct Row {
    const char* label;
    uint16_t quality;
    uint16_t progress;
    int frame;
  };
  const Row rows[] = {
      {"quality 85, baseline", 85, 0, kBaselineFrame},
      {"quality 30, progressive", 30, 1, kProgressiveFrame},
      {"quality 100, any non-zero Progress is progressive", 100, 0x8000, kProgressiveFrame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    job.jpegQuality = row.quality;
    job.progressive = row.progress;
    std::vector<MessageBoxSeen> boxes;
    EXPECT_TRUE(Save(IDOK, boxes));
    EXPECT_TRUE(boxes.empty());
    const std::string written = ReadWholeFile(out.PathOf("sheet.jpg"));
    EXPECT_EQ(row.frame, FrameMarker(written));
    EXPECT_EQ(Reference("ref.jpg", false, row.quality, row.progress != 0), written);
    // Another quality gives another file, so the equality above says the quality arrived.
    EXPECT_NE(Reference("other.jpg", false, row.quality == 30 ? 31 : 30, row.progress != 0),
              written);
  }
}

TEST_F(SaveSheetTest, OverwriteQuestionAnsweredNoWritesNothingAndWarnsNot) {
  struct Row {
    const char* label;
    bool folderRun;
  };
  const Row rows[] = {{"file run", false}, {"folder run, warnings on", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    job.confirmOverwrite = true;
    job.naming.folderRun = row.folderRun;
    job.naming.dirFlag = 1;
    job.naming.serialNumber = 4;
    const std::string target = out.PathOf(row.folderRun ? "sheet4.jpg" : "sheet.jpg");
    ASSERT_TRUE(WriteWholeFile(target, kMarker));

    observer.Clear();
    std::vector<MessageBoxSeen> boxes;
    EXPECT_FALSE(Save(IDNO, boxes));
    EXPECT_TRUE(boxes.empty()) << "no warning after the question";
    EXPECT_EQ(std::vector<std::string>{target}, observer.OverwriteQuestions());
    EXPECT_EQ(kMarker, ReadWholeFile(target));
  }
}

TEST_F(SaveSheetTest, OverwriteQuestionAnsweredYesReplacesTheFile) {
  job.confirmOverwrite = true;
  job.quietWarnings = true;
  job.naming.folderRun = true;
  job.naming.dirFlag = 1;
  job.naming.dirCol = 2;
  job.naming.serialNumber = 3;
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet03.jpg"), kMarker));

  std::vector<MessageBoxSeen> boxes;
  EXPECT_TRUE(Save(IDYES, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(std::vector<std::string>{out.PathOf("sheet03.jpg")}, observer.OverwriteQuestions())
      << "asked in a quiet folder run too";
  EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf("sheet03.jpg")));
}

TEST_F(SaveSheetTest, WithoutConfirmationAnExistingFileIsReplacedSilently) {
  job.naming.format = ImageFormat::kBmp;
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet.bmp"), kMarker));
  std::vector<MessageBoxSeen> boxes;
  EXPECT_TRUE(Save(IDNO, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), ReadWholeFile(out.PathOf("sheet.bmp")));
}

// A sheet takes its name only once it is whole: nothing is left beside it, and a save that runs
// out of room (the test script's 64 KiB disk) leaves the older sheet of that name as it was,
// where the write used to empty it first and then delete it.
TEST_F(SaveSheetTest, ASheetTakesItsNameOnlyWhenWhole) {
  for (ImageFormat format : {ImageFormat::kBmp, ImageFormat::kJpeg, ImageFormat::kPng}) {
    SCOPED_TRACE(static_cast<int>(format));
    job.naming.format = format;
    std::vector<MessageBoxSeen> boxes;
    EXPECT_TRUE(Save(IDOK, boxes));
    const std::vector<std::string> names = out.FileNames();
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(std::string::npos, names[0].find(".part"));
    ASSERT_TRUE(DeleteFileA(out.PathOf(names[0]).c_str()));
  }

  const char* full = std::getenv("PINDAREL_FULL_DISK");
  if (!full)
    GTEST_SKIP() << "PINDAREL_FULL_DISK is not set (scripts/test.sh sets it)";
  // 300 x 300 pixels of noise are about 270 KB of BMP, four times the disk.
  DibImage large;
  ASSERT_TRUE(large.Create(300, 300, 24, nullptr));
  unsigned state = 12345;
  for (size_t i = 0; i < static_cast<size_t>(large.Stride()) * large.Height(); ++i) {
    state = state * 1103515245u + 12345u;
    large.Bits()[i] = static_cast<BYTE>(state >> 16);
  }
  job.naming.outputFolder.Assign(full);
  job.naming.format = ImageFormat::kBmp;
  job.quietWarnings = true;
  const std::string older = std::string(full) + "\\sheet.bmp";
  ASSERT_TRUE(WriteWholeFile(older, kMarker));
  EXPECT_FALSE(SaveSheet(job, large));
  EXPECT_EQ(kMarker, ReadWholeFile(older));
  EXPECT_FALSE(FileExists((older + ".part").c_str()));
  DeleteFileA(older.c_str());
}

TEST_F(SaveSheetTest, ConfirmationWithoutAnExistingFileAsksNothing) {
  job.confirmOverwrite = true;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_TRUE(Save(IDNO, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(observer.OverwriteQuestions().empty());
  EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf("sheet.jpg")));
}

// A question nobody can be asked is no consent: nothing is overwritten.
TEST_F(SaveSheetTest, QuestionThatCannotBeAskedOverwritesNothing) {
  job.confirmOverwrite = true;
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet.jpg"), kMarker));
  job.observer = nullptr;
  MessageBoxAnswerer answerer(IDYES);
  EXPECT_FALSE(SaveSheet(job, sheet));
  EXPECT_TRUE(answerer.Stop().empty());
  EXPECT_EQ(kMarker, ReadWholeFile(out.PathOf("sheet.jpg")));
}

// A folder of the output name counts as existing; once the user says Yes, the writer cannot
// replace a folder and the failure is reported.
TEST_F(SaveSheetTest, FolderOfTheOutputNameIsAskedAboutThenFailsToSave) {
  job.confirmOverwrite = true;
  ASSERT_TRUE(out.MakeFolder("sheet.jpg"));
  std::vector<MessageBoxSeen> boxes;
  EXPECT_FALSE(Save(IDYES, boxes));
  EXPECT_EQ(std::vector<std::string>{out.PathOf("sheet.jpg")}, observer.OverwriteQuestions());
  ASSERT_EQ(1u, boxes.size());
  EXPECT_SAVE_FAILED_WARNING(boxes[0]);
}

TEST_F(SaveSheetTest, FailedWriteWarnsUnlessTheJobIsQuiet) {
  struct Row {
    const char* label;
    bool folderRun;
    bool quiet;
    bool confirm;
    ImageFormat format;
  };
  const Row rows[] = {
      {"file run, JPEG", false, false, false, ImageFormat::kJpeg},
      {"file run, BMP", false, false, false, ImageFormat::kBmp},
      {"file run, PNG", false, false, false, ImageFormat::kPng},
      {"folder run with warnings", true, false, true, ImageFormat::kJpeg},
      {"quiet folder run, JPEG", true, true, false, ImageFormat::kJpeg},
      {"quiet folder run, BMP", true, true, true, ImageFormat::kBmp},
  };
  const std::string missing = out.PathOf("no such folder");
  job.naming.outputFolder.Assign(missing.c_str());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    job.naming.folderRun = row.folderRun;
    job.quietWarnings = row.quiet;
    job.confirmOverwrite = row.confirm;
    job.naming.dirFlag = 1;
    job.naming.format = row.format;
    std::vector<MessageBoxSeen> boxes;
    EXPECT_FALSE(Save(IDOK, boxes));
    if (!row.quiet) {
      ASSERT_EQ(1u, boxes.size());
      EXPECT_SAVE_FAILED_WARNING(boxes[0]);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_FALSE(FileExists(missing.c_str()));
  }
}

TEST_F(SaveSheetTest, WorkerWarningIsSilentOnlyWhenTheJobIsQuiet) {
  const char kText[] = "DirectShow error 0x80004005";
  struct Row {
    bool folderRun;
    bool quiet;
  };
  const Row rows[] = {{false, false}, {true, false}, {true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "folder run " << row.folderRun << " quiet " << row.quiet);
    job.naming.folderRun = row.folderRun;
    job.quietWarnings = row.quiet;
    MessageBoxAnswerer answerer(IDOK, {preview.hwnd});
    EXPECT_EQ(row.quiet ? 0 : IDOK, WorkerWarning(job, kText));
    const std::vector<MessageBoxSeen> boxes = answerer.Stop();
    ASSERT_EQ(row.quiet ? 0u : 1u, boxes.size());
    if (!row.quiet) {
      EXPECT_EQ(kText, boxes[0].text);
      EXPECT_EQ(nullptr, boxes[0].owner);
      EXPECT_FALSE(boxes[0].probesEnabled[kOwnThreadProbe]);
    }
  }
}

TEST_F(SaveSheetTest, FolderRunNamesTheSheetAfterItsMovie) {
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("b.avi"), 3000));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("A.avi"), 2 << 20));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("c.avi"), 500));
  job.naming.folderRun = true;
  job.naming.dirFlag = 0;
  job.naming.dirExFlag = 1;
  job.naming.movieFolder.Assign(movies.path.c_str());
  const std::pair<const char*, const char*> cases[] = {
      {"A.avi", "A[avi][2MB].jpg"}, {"b.avi", "b[avi][2KB].jpg"}, {"c.avi", "c[avi][0KB].jpg"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.second);
    job.naming.movieName.Assign(row.first);
    job.moviePath.Assign(movies.PathOf(row.first).c_str());
    std::vector<MessageBoxSeen> boxes;
    EXPECT_TRUE(Save(IDOK, boxes));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf(row.second)));
  }
}

// Fields longer than a default text buffer arrive whole (the path stays below MAX_PATH).
TEST_F(SaveSheetTest, LongFolderAndImageNamesAreUsedWhole) {
  const std::string folder(70, 'f');
  const std::string name(100, 'n');
  ASSERT_TRUE(out.MakeFolder(folder));
  job.naming.outputFolder.Assign(out.PathOf(folder).c_str());
  job.naming.imageName.Assign(name.c_str());
  std::vector<MessageBoxSeen> boxes;
  EXPECT_TRUE(Save(IDOK, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(FileExists(out.PathOf(folder + "\\" + name + ".jpg").c_str()));
}

// A digit count far past what a file name can hold: the name is built in full, the writer
// refuses it and the user is told; no shortened name is ever written.
TEST_F(SaveSheetTest, SerialTooLongForAFileNameFailsWithTheWarning) {
  job.naming.folderRun = true;
  job.naming.dirFlag = 1;
  job.naming.dirCol = 300;
  job.naming.serialNumber = 12;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_FALSE(Save(IDOK, boxes));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_SAVE_FAILED_WARNING(boxes[0]);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(out.PathOf("*.jpg").c_str(), &entry);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search) << entry.cFileName;
  if (search != INVALID_HANDLE_VALUE)
    FindClose(search);
}

// Messages that reach windows of this thread from another thread's SendMessage.
class CrossThreadSends {
 public:
  CrossThreadSends() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId());
  }
  ~CrossThreadSends() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  CrossThreadSends(const CrossThreadSends&) = delete;
  CrossThreadSends& operator=(const CrossThreadSends&) = delete;

  bool Ready() const { return hook_ != nullptr; }
  const std::vector<std::pair<HWND, UINT>>& Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ && (InSendMessageEx(nullptr) & ISMEX_SEND))
      current_->seen_.emplace_back(call->hwnd, call->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static CrossThreadSends* current_;
  HHOOK hook_ = nullptr;
  std::vector<std::pair<HWND, UINT>> seen_;
};

CrossThreadSends* CrossThreadSends::current_ = nullptr;

// What SaveSheet returned on a worker thread, and the boxes it showed there.
struct WorkerOutcome {
  int saved = -1;
  std::vector<MessageBoxSeen> boxes;
};

// Runs SaveSheet on a second thread, as the capture worker does, while this thread pumps
// messages so that the worker's window calls are carried out. The worker owns a probe window
// of its own, which a task-modal box of the worker disables.
WorkerOutcome SaveOnWorkerThread(const MovieJob& job,
                                 const DibImage& sheet,
                                 HWND preview,
                                 int answer) {
  WorkerOutcome outcome;
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    PlainWindow probe;
    MessageBoxAnswerer answerer(answer, {probe.hwnd, preview});
    outcome.saved = SaveSheet(job, sheet);
    outcome.boxes = answerer.Stop();
    SetEvent(done);
  });
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    PumpMessages();
  worker.join();
  CloseHandle(done);
  return outcome;
}

TEST_F(SaveSheetTest, OnAWorkerThreadNoWindowIsReadAndTheBoxesAreTheWorkers) {
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("b.avi"), 3000));
  job.naming.format = ImageFormat::kBmp;
  job.naming.folderRun = true;
  job.confirmOverwrite = true;
  job.naming.dirExFlag = 1;
  job.naming.movieFolder.Assign(movies.path.c_str());
  job.naming.movieName.Assign("b.avi");
  job.moviePath.Assign(movies.PathOf("b.avi").c_str());

  // Everything comes from the job: no window of this thread is asked for anything.
  CrossThreadSends sends;
  ASSERT_TRUE(sends.Ready());
  WorkerOutcome first = SaveOnWorkerThread(job, sheet, preview.hwnd, IDOK);
  EXPECT_EQ(1, first.saved);
  EXPECT_TRUE(first.boxes.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), ReadWholeFile(out.PathOf("b[avi][2KB].bmp")));
  EXPECT_TRUE(sends.Seen().empty())
      << sends.Seen().size() << " messages, the first " << sends.Seen().front().second;

  // Again: the question goes to the observer, and no box shows on either thread.
  ASSERT_TRUE(WriteWholeFile(out.PathOf("b[avi][2KB].bmp"), kMarker));
  observer.overwriteAnswer = false;
  WorkerOutcome declined = SaveOnWorkerThread(job, sheet, preview.hwnd, IDNO);
  EXPECT_EQ(0, declined.saved);
  EXPECT_TRUE(declined.boxes.empty());
  EXPECT_EQ(std::vector<std::string>{out.PathOf("b[avi][2KB].bmp")}, observer.OverwriteQuestions());
  EXPECT_EQ(kMarker, ReadWholeFile(out.PathOf("b[avi][2KB].bmp")));

  // A failed write warns from the worker: task-modal there, while the preview stays usable.
  job.naming.outputFolder.Assign(out.PathOf("missing").c_str());
  WorkerOutcome failed = SaveOnWorkerThread(job, sheet, preview.hwnd, IDOK);
  EXPECT_EQ(0, failed.saved);
  ASSERT_EQ(1u, failed.boxes.size());
  EXPECT_SAVE_FAILED_WARNING(failed.boxes[0]);
  EXPECT_TRUE(failed.boxes[0].probesEnabled[kSecondProbe]) << "the preview window stays usable";
  EXPECT_NE(GetCurrentThreadId(), failed.boxes[0].threadId);
}

}  // namespace
