/*
 * Tests FillBatchQueue, which scans a folder for files with listed extensions and puts their names
 * into a list box inside the preview window. The fixture creates a hidden preview for each test.
 * Its Fill helper then writes the extension list and the dialog fields, runs the scan and collects
 * the message boxes. The tests compare the queued names, read back through QueuedNames, and the
 * warnings with tables of cases.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "PreviewTestSupport.h"
#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "app/text/TextBuffer.h"
#include "gtest/gtest.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunControl.h"
#include "sheet/RunState.h"

namespace {

// "動画動画動画" and "動画動画動画動画": extensions of 12 and 16 bytes.
const std::string kTwelveByteExtension = "\x93\xAE\x89\xE6\x93\xAE\x89\xE6\x93\xAE\x89\xE6";
// Two more double-byte characters add 4 bytes to the 12.
const std::string kSixteenByteExtension = kTwelveByteExtension + "\x93\xAE\x89\xE6";

// Reads the list box from index 0 up, so the result shows the order the box itself keeps. A
// negative count, such as LB_ERR, gives an empty vector.
std::vector<std::string> QueuedNames() {
  std::vector<std::string> names;
  const int count = static_cast<int>(BatchQueue.Send(LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TextBuffer text;
    BatchQueue.GetText(i, text);
    names.push_back(text.Chars());
  }
  return names;
}

class FillBatchQueueTest : public testing::Test {
 protected:
  // The window class has to exist before CreateHidden, and an old preview has to be gone before a
  // new one is made.
  void SetUp() override {
    EnsurePreviewClass();
    EnsureMainDialog();
    DestroyLeftoverPreview();
    FolderRun = 1;
    ASSERT_EQ(1, ThePreviewWindow.CreateHidden());
  }

  // The queue is a child of the preview and would die with it, so it is destroyed first.
  void TearDown() override {
    DestroyBatchQueue();
    DestroyLeftoverPreview();
    FolderRun = 0;
  }

  // FillBatchQueue over `folder` with `extensions`; every box it showed lands in `boxes`.
  bool Fill(const std::string& folder, const char* extensions, std::vector<MessageBoxSeen>& boxes) {
    // Removes the previous queue, which lets one test call Fill for row after row.
    DestroyBatchQueue();
    AppSettings.Dir_ExtName.Assign(extensions);
    RunFields fields;
    fields.folderMode = true;
    fields.input = folder;
    SetRunFields(fields);
    // Has to be in place before the scan starts: a message box blocks this thread until something
    // answers it. Both windows are handed over as probes for the task-modal check.
    MessageBoxAnswerer answerer(IDOK, {ThePreviewWindow.hwnd, TheMainDialog.hwnd});
    const bool filled = FillBatchQueue();
    boxes = answerer.Stop();
    return filled;
  }

  // Destroyed with the fixture, after TearDown, so the settings that Fill and the tests overwrite
  // come back last.
  SavedRunState saved_;
};

TEST_F(FillBatchQueueTest, QueuesTheListedExtensionsInSortedOrder) {
  TestFolder movies("queue_movies");
  // Made in this order on purpose: the queue's order is its own.
  for (const char* name : {"b.avi", "A.avi", "c.avi", "E.AVI", "movie.tar.avi", "noext", "x.mpg",
                           "y.Mpeg", "z.txt", "w.abcdefghijklmno", "v.abcdefghijklmnop"})
    ASSERT_TRUE(movies.MakeFile(name));
  ASSERT_TRUE(movies.MakeFile("j." + kSixteenByteExtension));
  ASSERT_TRUE(movies.MakeFile("k." + kTwelveByteExtension));
  ASSERT_TRUE(movies.MakeFolder("folder.avi"));
  ASSERT_TRUE(movies.MakeFolder("sub"));
  ASSERT_TRUE(movies.MakeFile("sub\\inner.avi"));

  // The order ignores case: a plain byte comparison would put E.AVI before b.avi. The folder named
  // folder.avi and the file inside sub are absent, since neither is a file directly in the scanned
  // folder.
  const std::vector<std::string> allAvi = {"A.avi", "b.avi", "c.avi", "E.AVI", "movie.tar.avi"};
  struct Row {
    const char* label;
    std::string extensions;
    std::vector<std::string> expected;
  };
  // An item may have up to 15 bytes; an empty or longer one ends the scan, and the items after it
  // are not used. "avi;;mpg" therefore leaves out x.mpg. In the double-byte row the first item is
  // 6 characters or 12 bytes and matches, while the second is 8 characters or 16 bytes and stops
  // the scan before avi.
  const Row rows[] = {
      {"the default list",
       "avi;wmv;asf;mpg;mpeg",
       {"A.avi", "b.avi", "c.avi", "E.AVI", "movie.tar.avi", "x.mpg", "y.Mpeg"}},
      {"an empty item ends every scan", "avi;;mpg", allAvi},
      {"a list item in capitals", "AVI", allAvi},
      {"a 16-byte item ends the scan", "mpg;abcdefghijklmnop;avi", {"x.mpg"}},
      {"a 15-byte item is an item", "abcdefghijklmno;mpeg", {"w.abcdefghijklmno", "y.Mpeg"}},
      {"a trailing separator", "mpeg;", {"y.Mpeg"}},
      {"double-byte items count two bytes a character",
       kTwelveByteExtension + ";" + kSixteenByteExtension + ";avi",
       {"k." + kTwelveByteExtension}},
      {"any extension, not just movies", "txt", {"z.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<MessageBoxSeen> boxes;
    EXPECT_TRUE(Fill(movies.path, row.extensions.c_str(), boxes));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(row.expected, QueuedNames());
    // A hidden, sorted child list box of the preview window with id 5000.
    EXPECT_EQ(ThePreviewWindow.hwnd, GetParent(BatchQueue.hwnd));
    EXPECT_EQ(kBatchQueueId, GetDlgCtrlID(BatchQueue.hwnd));
    EXPECT_FALSE(IsWindowVisible(BatchQueue.hwnd));
    EXPECT_NE(0, GetWindowLongPtrA(BatchQueue.hwnd, GWL_STYLE) & LBS_SORT);
  }
  // The settings keep their list; the scan worked on a copy.
  EXPECT_STREQ("txt", AppSettings.Dir_ExtName.Chars());
}

// A missing folder and a folder without matches give different texts. Each failure shows exactly
// one box and leaves no names in the queue.
TEST_F(FillBatchQueueTest, WarnsWhenNothingCanBeQueued) {
  TestFolder empty("queue_only_folders");
  ASSERT_TRUE(empty.MakeFolder("one.avi"));
  ASSERT_TRUE(empty.MakeFolder("two"));
  TestFolder other("queue_no_match");
  for (const char* name : {"a.txt", "noext", "b.av", "c.avi.bak"})
    ASSERT_TRUE(other.MakeFile(name));
  struct Row {
    const char* label;
    std::string folder;
    const char* extensions;
    const char* message;
  };
  // In the leading-empty row a.txt would match, but the scan ends before it reaches txt. In the
  // last row the item is the four bytes " txt", which equal no extension here.
  const Row rows[] = {
      {"a missing folder", empty.PathOf("missing"), "avi", kNoFiles},
      {"only subfolders", empty.path, "avi", kNoMovies},
      {"no extension matches", other.path, "avi;wmv;asf;mpg;mpeg", kNoMovies},
      {"a leading empty item", other.path, ";txt", kNoMovies},
      {"an empty list", other.path, "", kNoMovies},
      {"a space is part of an item", other.path, " txt", kNoMovies},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<MessageBoxSeen> boxes;
    EXPECT_FALSE(Fill(row.folder, row.extensions, boxes));
    // Must stop the test on a mismatch, because boxes[0] is read next.
    ASSERT_EQ(1u, boxes.size());
    ExpectWarningBox(boxes[0], row.message);
    EXPECT_TRUE(QueuedNames().empty());
  }
}

TEST_F(FillBatchQueueTest, QuietFolderErrorsDoesNotSilenceTheQueueWarnings) {
  TestFolder empty("queue_quiet");
  // Set directly in the shared settings; saved_ puts the old flags back.
  AppSettings.OptionFlags = QuietFolderErrors;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_FALSE(Fill(empty.path, "avi", boxes));
  ASSERT_EQ(1u, boxes.size());
  ExpectWarningBox(boxes[0], kNoMovies);
}

}  // namespace
