#include "base/FileFinder.h"

#include <windows.h>

#include <set>
#include <string>

#include "FileTestSupport.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"

namespace {

// The sample folder, searched.
class FileFinderTest : public SampleFolderTest {};

TEST_F(FileFinderTest, WalksEveryEntryAndTellsFoldersFromFiles) {
  FileFinder finder;
  ASSERT_EQ(1, finder.First(folder.PathOf("*.*").c_str()));
  ASSERT_TRUE(finder.Searching());
  std::set<std::string> files;
  std::set<std::string> folders;
  TextBuffer name;
  do {
    finder.GetName(name);
    (finder.IsDirectory() ? folders : files).insert(name.Chars());
  } while (finder.Next());
  EXPECT_EQ((std::set<std::string>{"clip.avi", kJapaneseName}), files);
  EXPECT_EQ((std::set<std::string>{".", "..", "sub"}), folders);

  // The last entry stays readable after the search ends and is closed.
  finder.Close();
  EXPECT_FALSE(finder.Searching());
  finder.Close();
  TextBuffer last;
  finder.GetName(last);
  EXPECT_STREQ(name.Chars(), last.Chars());
}

TEST_F(FileFinderTest, PatternWithoutMatchFailsAndStaysClosed) {
  FileFinder finder;
  EXPECT_EQ(0, finder.First(folder.PathOf("*.mpeg").c_str()));
  EXPECT_FALSE(finder.Searching());
  EXPECT_EQ(0, finder.First(folder.PathOf("missing\\*.*").c_str()));
  EXPECT_FALSE(finder.Searching());
}

TEST_F(FileFinderTest, FirstStartsAFreshSearch) {
  FileFinder finder;
  ASSERT_EQ(1, finder.First(folder.PathOf("*.*").c_str()));
  ASSERT_EQ(1, finder.First(folder.PathOf("*.avi").c_str()));
  TextBuffer name;
  finder.GetName(name);
  EXPECT_STREQ("clip.avi", name.Chars());
  EXPECT_EQ(0, finder.Next());
}

TEST_F(FileFinderTest, ExistsClosesTheSearchAndKeepsTheEntry) {
  struct Case {
    std::string path;
    int exists;
    int isDirectory;
  };
  const Case cases[] = {
      {folder.PathOf("clip.avi"), 1, 0}, {folder.PathOf(kJapaneseName), 1, 0},
      {folder.PathOf("sub"), 1, 1},      {folder.path, 1, 1},
      {folder.PathOf("none.avi"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileFinder finder;
    EXPECT_EQ(c.exists, finder.Exists(c.path.c_str()));
    EXPECT_FALSE(finder.Searching());
    if (c.exists) {
      EXPECT_EQ(c.isDirectory, finder.IsDirectory());
    }
  }
}

}  // namespace
