#include <windows.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "PreviewTestSupport.h"
#include "app/AppSettings.h"
#include "app/RunControl.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "resources/resource.h"

namespace {

// "動画動画動画" and "動画動画動画動画": extensions of 12 and 16 bytes.
const std::string kTwelveByteExtension = "動画動画動画";
const std::string kSixteenByteExtension = kTwelveByteExtension + "動画";

// The queue is filled by a folder run's start. The files queued here are no movies: each
// worker is over at once.
class FillBatchQueueTest : public AppFixture {
 protected:
  std::vector<std::string> QueuedNames() {
    std::vector<std::string> names;
    const int count = app.run.QueuedMovieCount();
    for (int i = 0; i < count; ++i) {
      TextBuffer text;
      app.run.QueuedMovie(i, text);
      names.push_back(text.Chars());
    }
    return names;
  }

  // Starts a folder run over `folder` with `extensions`; every box it showed lands in `boxes`.
  // The queue is read at once, before the first worker's end is handled.
  bool Fill(const std::string& folder,
            const char* extensions,
            std::vector<MessageBoxSeen>& boxes,
            std::vector<std::string>& queued) {
    app.settings.Dir_ExtName.Assign(extensions);
    RunFields fields;
    fields.folderMode = true;
    fields.input = folder;
    fields.outputFolder = folder;
    SetRunFields(fields);
    MessageBoxAnswerer answerer(IDOK, {app.mainDialog.Hwnd()});
    PressCreate();
    const bool filled = preview() != nullptr;
    queued = QueuedNames();
    if (filled) {
      const HWND queue = GetDlgItem(preview(), kBatchQueueId);
      // A hidden, sorted child list box of the preview window with id 5000.
      EXPECT_NE(nullptr, queue);
      EXPECT_FALSE(IsWindowVisible(queue));
      EXPECT_NE(0, GetWindowLongPtrA(queue, GWL_STYLE) & LBS_SORT);
      EXPECT_EQ(static_cast<LRESULT>(queued.size()), SendMessageA(queue, LB_GETCOUNT, 0, 0));
      PressPreviewCommand(IDM_PREVIEW_STOP_ALL);
      EXPECT_TRUE(PumpUntilRunOver());
      EXPECT_EQ(nullptr, preview());
    }
    boxes = answerer.Stop();
    return filled;
  }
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
  // The workers' own failures on these files stay unseen.
  app.settings.OptionFlags = kQuietFolderErrors;

  const std::vector<std::string> allAvi = {"A.avi", "b.avi", "c.avi", "E.AVI", "movie.tar.avi"};
  struct Row {
    const char* label;
    std::string extensions;
    std::vector<std::string> expected;
  };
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
    std::vector<std::string> queued;
    EXPECT_TRUE(Fill(movies.path, row.extensions.c_str(), boxes, queued));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(row.expected, queued);
    // The queue goes with the window.
    EXPECT_EQ(0, app.run.QueuedMovieCount());
  }
  // The settings keep their list; the scan worked on a copy.
  EXPECT_STREQ("txt", app.settings.Dir_ExtName.Chars());
}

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
    std::vector<std::string> queued;
    EXPECT_FALSE(Fill(row.folder, row.extensions, boxes, queued));
    ASSERT_EQ(1u, boxes.size());
    ExpectWarningBox(boxes[0], row.message);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(nullptr, preview());
  }
}

TEST_F(FillBatchQueueTest, QuietFolderErrorsDoesNotSilenceTheQueueWarnings) {
  TestFolder empty("queue_quiet");
  app.settings.OptionFlags = kQuietFolderErrors;
  std::vector<MessageBoxSeen> boxes;
  std::vector<std::string> queued;
  EXPECT_FALSE(Fill(empty.path, "avi", boxes, queued));
  ASSERT_EQ(1u, boxes.size());
  ExpectWarningBox(boxes[0], kNoMovies);
}

}  // namespace
