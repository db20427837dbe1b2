/*
 * Runs the capture worker against small test movies and checks how a run ends: the file left on
 * disk, the saved count, the preview window's titles and the message boxes shown. The fixture
 * prepares the windows, resets the global settings and makes an output folder. A test then fills
 * the dialog with SetFields, starts the worker with RunWorker and compares the WorkerRun it gets
 * back with the files found. Folder runs also need a FolderRunScope around RunWorker, since the
 * worker takes its movie from the global queue. The last test calls the error text function
 * directly and needs no window.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "app/AppSettings.h"
#include "app/text/TextBuffer.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "sheet/CaptureWorker.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunControl.h"
#include "sheet/RunState.h"

namespace {

const char kOutputFolderName[] = "worker-outcome";

// A folder run as run control leaves it for one worker: the queue under the preview window and
// the index of this worker's movie.
class FolderRunScope {
 public:
  // The index counts positions in BatchQueue, whose list box sorts, and not positions in
  // `entries`. The preview window must already exist, because the queue is created under it.
  FolderRunScope(const std::vector<std::string>& entries, int index) {
    FolderRun = 1;
    CreateBatchQueue(ThePreviewWindow.hwnd);
    for (const std::string& entry : entries)
      BatchQueue.AddString(entry.c_str());
    QueueIndex = index;
  }
  // Clearing FolderRun here keeps a later file run from being taken for a folder run, even when a
  // test leaves its scope early.
  ~FolderRunScope() {
    DestroyBatchQueue();
    FolderRun = 0;
  }
  // A copy would destroy the one global queue twice.
  FolderRunScope(const FolderRunScope&) = delete;
  FolderRunScope& operator=(const FolderRunScope&) = delete;
};

// Width and height from the first start-of-frame marker of a JPEG file; {0, 0} when none.
SIZE JpegSize(const std::string& bytes) {
  // The scan starts behind the two-byte start marker and moves byte by byte. The bound keeps the
  // furthest byte read, at + 8, inside the file, and a file too short for that gives {0, 0}.
  for (size_t at = 2; at + 9 < bytes.size(); ++at) {
    // Without the cast a signed char of 0xFF would be -1 and never match the marker.
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    if (static_cast<unsigned char>(bytes[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
      // The marker is followed by a two-byte length and a precision byte, then height before
      // width, high byte first. Width bytes 01 40 give 1 << 8 | 0x40 = 320.
      return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
    }
  }
  return {0, 0};
}

class WorkerOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TestMovie("").empty())
        << "PINDAREL_TEST_MOVIES names no folder: scripts/test.sh makes the movies and sets it";
    PrepareWindows();
    // These globals outlive a test, so a stop request or option left by one would change the next.
    StopRequest.store(kRunGoesOn);
    FolderRun = 0;
    AppSettings.OptionFlags = 0;
    AppSettings.Dir_Flag = 0;
    AppSettings.Dir_ExFlag = 0;
    AppSettings.Dir_Col = 0;
    AppSettings.JPEGQuality = 85;
    AppSettings.Progress = 0;
    output_ = WorkingFolder() + "\\" + kOutputFolderName;
    // The result is not checked, so a folder that already exists is simply used.
    CreateDirectoryA(output_.c_str(), nullptr);
  }

  void TearDown() override {
    // RemoveDirectoryA only removes an empty folder, so the files go first.
    for (const std::string& name : FilesIn(output_))
      DeleteFileA((output_ + "\\" + name).c_str());
    RemoveDirectoryA(output_.c_str());
  }

  // What is not set here keeps the WorkerFields defaults: a BMP named "sheet", two columns by one
  // row, cells at 50 percent.
  WorkerFields Fields(const std::string& input) const {
    WorkerFields fields;
    fields.input = input;
    fields.outputFolder = output_;
    return fields;
  }

  std::string output_;
};

TEST_F(WorkerOutcomeTest, FileRunSavesBmpWithTheSheetsPixels) {
  WorkerFields fields = Fields(TestMovie("bars352.avi"));
  fields.imageName = "contact";
  SetFields(fields);
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1u, run.saved);
  EXPECT_EQ(std::vector<std::string>{"contact.bmp"}, FilesIn(output_));

  const std::string file = ReadWholeFile(output_ + "\\contact.bmp");
  ASSERT_GT(file.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER info;
  // The headers are copied out because the file header takes 14 bytes, which leaves the info
  // header at an offset unfit for direct access.
  std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
  std::memcpy(&info, file.data() + sizeof(fileHeader), sizeof(info));
  // Two cells of 176 by 99 side by side make the sheet 352 by 99.
  EXPECT_EQ(352, info.biWidth);
  // A positive height means that the rows are stored bottom up.
  EXPECT_EQ(99, info.biHeight);
  EXPECT_EQ(24, info.biBitCount);
  const size_t pixelBytes = static_cast<size_t>(SheetImage.Stride()) * SheetImage.Height();
  // The exact size rules out missing or trailing bytes, and as an assertion it keeps the
  // comparison below from reading past the file's end.
  ASSERT_EQ(fileHeader.bfOffBits + pixelBytes, file.size());
  EXPECT_EQ(0, std::memcmp(file.data() + fileHeader.bfOffBits, SheetImage.Bits(), pixelBytes));
}

TEST_F(WorkerOutcomeTest, FileRunSavesJpegWhenChosen) {
  WorkerFields fields = Fields(TestMovie("bars320.mp4"));
  fields.imageName = "contact";
  fields.jpeg = true;
  SetFields(fields);
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(1u, run.saved);
  ASSERT_EQ(std::vector<std::string>{"contact.jpg"}, FilesIn(output_));
  const std::string file = ReadWholeFile(output_ + "\\contact.jpg");
  ASSERT_GT(file.size(), 2u);
  EXPECT_EQ("\xFF\xD8", file.substr(0, 2));
  const SIZE size = JpegSize(file);
  EXPECT_EQ(320, size.cx);
  EXPECT_EQ(120, size.cy);
}

TEST_F(WorkerOutcomeTest, FolderRunTakesItsMovieFromTheQueue) {
  struct FolderCase {
    const char* label;
    uint16_t dirFlag;
    int queueIndex;
    const char* imageName;
    const char* savedAs;
    const char* title;
  };
  // The list box sorts bars352.avi after bars320.mp4.
  const FolderCase cases[] = {
      {"named after the movie", 0, 1, "", "bars352.jpg", "[352x99] bars352.avi"},
      {"image name and serial number", 1, 0, "img", "img007.jpg", "[320x120] bars320.mp4"},
  };
  for (const FolderCase& row : cases) {
    SCOPED_TRACE(row.label);
    AppSettings.Dir_Flag = row.dirFlag;
    // With three digits, serial number 7 becomes "007" in the second case; the first case expects
    // neither digits nor image name.
    AppSettings.Dir_Col = 3;
    SerialNumber = 7;
    WorkerFields fields = Fields(TestMovieFolder());
    fields.imageName = row.imageName;
    fields.jpeg = true;
    SetFields(fields);
    WorkerRun run;
    {
      // The entries are added in reverse of their sorted order, so index 1 gives bars352.avi only
      // if the worker reads the sorted list. The scope has to last until RunWorker returns.
      FolderRunScope folderRun({"bars352.avi", "bars320.mp4"}, row.queueIndex);
      run = RunWorker();
    }
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1u, run.saved);
    EXPECT_EQ(std::vector<std::string>{row.savedAs}, FilesIn(output_));
    // A successful run sets the starting title, the filling title and then the saved title, which
    // is checked here.
    ASSERT_EQ(3u, run.titles.size());
    EXPECT_EQ(std::string(kSavedTitleHead) + row.title, run.titles[2]);
    // The next case expects to find its own file alone in the folder.
    DeleteFileA((output_ + "\\" + row.savedAs).c_str());
  }
}

TEST_F(WorkerOutcomeTest, OverwriteQuestionDecidesWhetherTheSheetIsSaved) {
  AppSettings.OptionFlags = ConfirmOverwrite;
  // This is the path the default fields lead to, so the worker meets an existing file.
  const std::string path = output_ + "\\sheet.bmp";
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "answered Yes" : "answered No");
    // Written anew for both answers, so that changed content can only come from the run just made.
    ASSERT_TRUE(WriteWholeFile(path, "older sheet"));
    SetFields(Fields(TestMovie("bars352.avi")));
    const WorkerRun run = RunWorker(answer);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(1u, run.boxes.size());
    const MessageBoxSeen& box = run.boxes[0];
    EXPECT_EQ(kOverwriteQuestion, box.text);
    EXPECT_EQ(kConfirmCaption, box.caption);
    EXPECT_EQ(ThePreviewWindow.hwnd, box.owner);
    EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
    EXPECT_EQ(LoadIcon(nullptr, IDI_QUESTION), box.icon);
    EXPECT_EQ(answer == IDYES ? 1u : 0u, run.saved);
    EXPECT_EQ(answer == IDYES, ReadWholeFile(path) != "older sheet");
    ASSERT_FALSE(run.titles.empty());
    // Comparing the position with 0 asks whether the title begins with the saved text; after No it
    // must not.
    EXPECT_EQ(answer == IDYES, run.titles.back().find(kSavedTitleHead) == 0);
  }
}

TEST_F(WorkerOutcomeTest, FailedSaveIsReportedAndNotCounted) {
  WorkerFields fields = Fields(TestMovie("bars352.avi"));
  // The folder is never created, so the sheet gets filled and only the save fails. That is why the
  // last title is still the filling one.
  fields.outputFolder = output_ + "\\no such folder";
  SetFields(fields);
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  // A failed run must still report its end, with a saved count of 0.
  EXPECT_EQ(1, run.finishedCount);
  EXPECT_EQ(0u, run.saved);
  ASSERT_EQ(1u, run.boxes.size());
  ExpectWorkerWarning(run.boxes[0], kSaveFailed);
  ASSERT_FALSE(run.titles.empty());
  EXPECT_EQ(0u, run.titles.back().find(kFillingTitleHead));
}

struct FailureCase {
  const char* label;
  const char* movie;  // in the movie folder
  // When set, the movie name goes into the queue and the input field holds only the folder.
  bool folderRun;
  bool quiet;           // QuietFolderErrors
  int width;            // cell width in pixels
  const char* warning;  // "" when no box may appear
};

// Wine answers RenderFile on a file that is no movie with VFW_E_CANNOT_RENDER (0x80040218).
// A sound-only file renders, but no video reaches the grabber.
const FailureCase kFailures[] = {
    {"missing file", "missing.avi", false, false, 50, "DirectShow error 0x80070002"},
    {"not a movie", "notmovie.avi", false, false, 50, "DirectShow error 0x80040218"},
    {"sound only: the grabber stays unconnected", "tone.wav", false, false, 50, kNoVideo},
    {"a partial render (a subtitle track nothing shows) is a failure", "subtitled.mkv", false,
     false, 50, "DirectShow error 0x40242"},
    {"zero cell width: no sheet", "bars352.avi", false, false, 0, "error CreateDIB"},
    {"folder run, warnings on", "missing.avi", true, false, 50, "DirectShow error 0x80070002"},
    {"folder run, QuietFolderErrors", "missing.avi", true, true, 50, ""},
    {"file run ignores QuietFolderErrors", "missing.avi", false, true, 50,
     "DirectShow error 0x80070002"},
};

TEST_F(WorkerOutcomeTest, FailuresWarnOnceAndFinishUnsaved) {
  for (const FailureCase& row : kFailures) {
    SCOPED_TRACE(row.label);
    AppSettings.OptionFlags = row.quiet ? QuietFolderErrors : 0;
    WorkerFields fields = Fields(row.folderRun ? TestMovieFolder() : TestMovie(row.movie));
    fields.width = row.width;
    // Widths are meant in pixels here, so that the zero width case reaches the worker as a cell of
    // no width.
    fields.percent = false;
    SetFields(fields);
    WorkerRun run;
    if (row.folderRun) {
      FolderRunScope folderRun({row.movie}, 0);
      run = RunWorker();
    } else {
      run = RunWorker();
    }
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1, run.finishedCount);
    EXPECT_EQ(0u, run.saved);
    // These failures come before the sheet is filled, so no title follows the starting one.
    EXPECT_EQ(std::vector<std::string>{kStartingTitle}, run.titles);
    EXPECT_TRUE(FilesIn(output_).empty());
    if (*row.warning) {
      ASSERT_EQ(1u, run.boxes.size());
      ExpectWorkerWarning(run.boxes[0], row.warning);
    } else {
      EXPECT_TRUE(run.boxes.empty());
    }
  }
}

TEST_F(WorkerOutcomeTest, PathTooLongForRenderFileIsRefused) {
  // 600 characters cannot be handed over in RenderFile's 512 UTF-16 units; cut short, the path
  // would name some other file.
  SetFields(Fields(output_ + "\\" + std::string(600 - output_.size(), 'a') + ".avi"));
  const WorkerRun run = RunWorker();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(0u, run.saved);
  ASSERT_EQ(1u, run.boxes.size());
  // The box must give this code and not the one for a missing file, which would mean that a path
  // had been tried.
  ExpectWorkerWarning(run.boxes[0], "DirectShow error 0x800700ce");
}

TEST(RenderFailureText, NamesTheUnsupportedFormatOrGivesTheCode) {
  struct TextCase {
    HRESULT result;
    std::string text;
  };
  // The code is printed in hexadecimal without leading zeros, so 0x00040242 becomes 0x40242.
  // Success codes such as S_FALSE get the same text, since a partial render counts as a failure.
  const TextCase cases[] = {
      {static_cast<HRESULT>(0x80040265), kUnsupportedFormat},
      {static_cast<HRESULT>(0x80040218), "DirectShow error 0x80040218"},
      {static_cast<HRESULT>(0x00040242), "DirectShow error 0x40242"},
      {S_FALSE, "DirectShow error 0x1"},
  };
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.text);
    TextBuffer text;
    DescribeRenderFailure(row.result, text);
    EXPECT_EQ(row.text, text.Chars());
  }
}

}  // namespace
