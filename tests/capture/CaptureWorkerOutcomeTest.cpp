/*
 * Runs the capture worker on test movies and checks what a run leaves behind: the file in the
 * output folder, the events told to the observer and the warning boxes. Each test fills a
 * MovieJob, changes the fields it is about, hands it to Run and compares run.events with
 * SheetPosts or, where no sheet came about, with PostsWithoutSheet. The last argument of
 * SheetPosts is the number of sheets saved, so a refused or failed save differs from a good one
 * only there. Tests that loop reuse one output folder, so each round must leave it fit for the
 * next.
 */
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

const char kOutputFolderName[] = "worker-outcome";

// Width and height from the first start-of-frame marker of a JPEG file; {0, 0} when none.
SIZE JpegSize(const std::string& bytes) {
  // Starts after the two-byte start-of-image marker; at + 9 < size keeps the furthest read, at +
  // 8, inside the file.
  for (size_t at = 2; at + 9 < bytes.size(); ++at) {
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    // The casts matter where char is signed: 0xFF would be read as -1 and never match. 0xC0 marks
    // a baseline frame and 0xC2 a progressive one.
    if (static_cast<unsigned char>(bytes[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
      // After the marker come a two-byte segment length and one byte of sample precision, then
      // height before width, high byte first: a width of 320 is stored as 0x01 0x40, and 1 << 8 |
      // 0x40 gives 320.
      return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
    }
  }
  return {0, 0};
}

class WorkerOutcomeTest : public WorkerFixture {
 protected:
  WorkerOutcomeTest() : WorkerFixture(kOutputFolderName) {}

  void FillJob(MovieJob& job, const std::string& movie) const {
    FillFileJob(job, movie, output_, observer_);
  }
};

// The sheet is two 176 x 99 cells side by side, half of the 352 x 198 frame each way, hence 352 x
// 99 and a row height of 99.
TEST_F(WorkerOutcomeTest, FileRunSavesBmpWithTheSheetsPixels) {
  MovieJob job;
  FillJob(job, TestMovie("bars352.avi"));
  job.naming.imageName.Assign("contact");
  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(SheetPosts({352, 99}, 2, 99, 2, 2, 1), run.events);
  EXPECT_EQ(std::vector<std::string>{"contact.bmp"}, FilesIn(output_));

  const std::string file = ReadWholeFile(output_ + "\\contact.bmp");
  ASSERT_GT(file.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER info;
  // Copied out rather than read through a cast pointer, since the info header starts at byte 14 of
  // the file and need not be aligned.
  std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
  std::memcpy(&info, file.data() + sizeof(fileHeader), sizeof(info));
  EXPECT_EQ(352, info.biWidth);
  EXPECT_EQ(99, info.biHeight);
  EXPECT_EQ(24, info.biBitCount);
  const DibImage& sheet = sheet_.Image();
  // 24-bit rows of 352 pixels take 1056 bytes, so 99 rows make 104544; the exact size check below
  // also keeps memcmp inside the file.
  const size_t pixelBytes = static_cast<size_t>(sheet.Stride()) * sheet.Height();
  ASSERT_EQ(fileHeader.bfOffBits + pixelBytes, file.size());
  EXPECT_EQ(0, std::memcmp(file.data() + fileHeader.bfOffBits, sheet.Bits(), pixelBytes));
}

TEST_F(WorkerOutcomeTest, FileRunSavesJpegWhenChosen) {
  MovieJob job;
  FillJob(job, TestMovie("bars320.mp4"));
  job.naming.imageName.Assign("contact");
  job.naming.format = ImageFormat::kJpeg;
  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(SheetPosts({320, 120}, 2, 120, 2, 2, 1), run.events);
  ASSERT_EQ(std::vector<std::string>{"contact.jpg"}, FilesIn(output_));
  const std::string file = ReadWholeFile(output_ + "\\contact.jpg");
  ASSERT_GT(file.size(), 2u);
  EXPECT_EQ("\xFF\xD8", file.substr(0, 2));  // JPEG start-of-image marker
  const SIZE size = JpegSize(file);
  EXPECT_EQ(320, size.cx);
  EXPECT_EQ(120, size.cy);
}

TEST_F(WorkerOutcomeTest, FolderRunOpensItsMovieInTheFolderAndNamesTheSheet) {
  struct FolderCase {
    const char* label;
    const char* movie;
    uint16_t dirFlag;
    const char* imageName;
    const char* savedAs;
    SIZE sheet;
  };
  const FolderCase cases[] = {
      {"named after the movie", "bars352.avi", 0, "", "bars352.jpg", {352, 99}},
      {"image name and serial number", "bars320.mp4", 1, "img", "img007.jpg", {320, 120}},
  };
  for (const FolderCase& row : cases) {
    SCOPED_TRACE(row.label);
    MovieJob job;
    FillJob(job, TestMovieFolder());
    MakeFolderRunJob(job, TestMovieFolder(), row.movie);
    job.naming.imageName.Assign(row.imageName);
    job.naming.format = ImageFormat::kJpeg;
    // With dirFlag 0 the name carries no number although a serial number is set; with 1, serial
    // number 7 in dirCol = 3 digits gives 007.
    job.naming.dirFlag = row.dirFlag;
    job.naming.dirCol = 3;
    job.naming.serialNumber = 7;
    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SheetPosts(row.sheet, 2, row.sheet.cy, 2, 2, 1), run.events);
    EXPECT_EQ(std::vector<std::string>{row.savedAs}, FilesIn(output_));
    // Removed so that FilesIn shows the next case's file alone.
    DeleteFileA((output_ + "\\" + row.savedAs).c_str());
  }
}

// The worker shows no box of its own: it asks its observer, once, for the sheet's path.
TEST_F(WorkerOutcomeTest, OverwriteQuestionDecidesWhetherTheSheetIsSaved) {
  const std::string path = output_ + "\\sheet.bmp";
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "answered Yes" : "answered No");
    ASSERT_TRUE(WriteWholeFile(path, "older sheet"));
    MovieJob job;
    FillJob(job, TestMovie("bars352.avi"));
    job.confirmOverwrite = true;
    observer_.overwriteAnswer = allowed;
    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(std::vector<std::string>{path}, observer_.OverwriteQuestions());
    // Both cells are made whatever the answer; only the saved count changes.
    EXPECT_EQ(SheetPosts({352, 99}, 2, 99, 2, 2, allowed ? 1 : 0), run.events);
    EXPECT_EQ(allowed, ReadWholeFile(path) != "older sheet");
  }
}

TEST_F(WorkerOutcomeTest, FailedSaveIsReportedAndNotCounted) {
  MovieJob job;
  FillJob(job, TestMovie("bars352.avi"));
  // Replaces the folder from FillJob with one that does not exist, so the sheet is made in full
  // and only the save fails.
  job.naming.outputFolder.Assign((output_ + "\\no such folder").c_str());
  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(SheetPosts({352, 99}, 2, 99, 2, 2, 0), run.events);
  ASSERT_EQ(1u, run.boxes.size());
  ExpectWorkerWarning(run.boxes[0], kSaveFailed);
}

struct FailureCase {
  const char* label;
  const char* movie;  // in the movie folder
  bool folderRun;
  bool quiet;           // the job's quiet warnings (a folder run with kQuietFolderErrors)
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
    {"folder run, quiet warnings", "missing.avi", true, true, 50, ""},
};

TEST_F(WorkerOutcomeTest, FailuresWarnOnceAndFinishUnsaved) {
  for (const FailureCase& row : kFailures) {
    SCOPED_TRACE(row.label);
    MovieJob job;
    FillJob(job, TestMovie(row.movie));
    if (row.folderRun)
      MakeFolderRunJob(job, TestMovieFolder(), row.movie);
    // Set after MakeFolderRunJob, so the row's value stands whatever that call put there.
    job.quietWarnings = row.quiet;
    job.layout.cellWidth = row.width;
    job.layout.sizeInPercent = false;
    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(PostsWithoutSheet(), run.events);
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
  MovieJob job;
  // The path comes to 605 characters whatever the folder: its length, 1 for the backslash, 600
  // less its length, and 4 for the extension. The folder must be shorter than 600 or the unsigned
  // subtraction wraps.
  FillJob(job, output_ + "\\" + std::string(600 - output_.size(), 'a') + ".avi");
  const WorkerRun run = Run(job);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(PostsWithoutSheet(), run.events);
  ASSERT_EQ(1u, run.boxes.size());
  ExpectWorkerWarning(run.boxes[0], "DirectShow error 0x800700ce");
}

}  // namespace
