#include <windows.h>

#include <winioctl.h>

#include <cstdint>
#include <set>
#include <string>

#include "base/FileFinder.h"
#include "base/FileHelpers.h"
#include "base/FileWriter.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

namespace {

// A folder with two files ("clip.avi" and "動画.wmv") and one subfolder.
const char kJapaneseName[] = "動画.wmv";

class FileFinderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.WriteFile("clip.avi", "12345"));
    ASSERT_TRUE(folder.WriteFile(kJapaneseName, ""));
    ASSERT_TRUE(CreateDirectoryA(folder.PathOf("sub").c_str(), nullptr));
  }

  TestFolder folder{"finder"};
};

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

TEST_F(FileFinderTest, FileExistsAndFileSizeOf) {
  EXPECT_EQ(1, FileExists(folder.PathOf("clip.avi").c_str()));
  EXPECT_EQ(1, FileExists(folder.PathOf("sub").c_str()));
  EXPECT_EQ(0, FileExists(folder.PathOf("none.avi").c_str()));
  EXPECT_EQ(5u, FileSizeOf(folder.PathOf("clip.avi").c_str()));
  EXPECT_EQ(0u, FileSizeOf(folder.PathOf(kJapaneseName).c_str()));
  EXPECT_EQ(0u, FileSizeOf(folder.PathOf("none.avi").c_str()));
}

TEST(FileSizeOfTest, FiveGibibyteFileKeepsTheHighPart) {
  const uint64_t kFiveGiB = 5ull << 30;
  TestFolder folder("bigfile");
  const std::string path = folder.PathOf("big.avi");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Sparse, so that the test does not take 5 GiB of disk.
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(kFiveGiB);
  ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  FILE_STANDARD_INFO info = {};
  ASSERT_TRUE(GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof(info)));
  CloseHandle(file);
  EXPECT_EQ(static_cast<LONGLONG>(kFiveGiB), info.EndOfFile.QuadPart);
  EXPECT_LT(info.AllocationSize.QuadPart, 1ll << 20) << "the big file really takes disk space";

  EXPECT_EQ(5368709120ull, FileSizeOf(path.c_str()));
  EXPECT_EQ(1, FileExists(path.c_str()));
}

TEST(FileWriterTest, WritesTextNewLinesAndBytes) {
  TestFolder folder("writer");
  const std::string path = folder.PathOf("out.ini");
  FileWriter writer;
  ASSERT_EQ(1, writer.Open(path.c_str()));
  EXPECT_EQ(5u, writer.WriteText("[set]"));
  EXPECT_EQ(2u, writer.WriteNewLine());
  // "名前" in code page 932, and a byte run with a NUL inside.
  EXPECT_EQ(4u, writer.WriteText("名前"));
  EXPECT_EQ(0u, writer.WriteText(""));
  const char bytes[] = {'a', '\0', 'b'};
  EXPECT_EQ(3u, writer.Write(bytes, sizeof(bytes)));
  writer.Close();
  writer.Close();
  EXPECT_EQ(std::string("[set]\r\n名前a\0b", 14), folder.ReadFile("out.ini"));
}

TEST(FileWriterTest, ReplacesAnExistingFileAndLocksIt) {
  TestFolder folder("writer");
  ASSERT_TRUE(folder.WriteFile("out.ini", "a much longer old content"));
  const std::string path = folder.PathOf("out.ini");
  FileWriter writer;
  ASSERT_EQ(1, writer.Open(path.c_str()));
  // No sharing while the writer holds the file.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, reader);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  if (reader != INVALID_HANDLE_VALUE)
    CloseHandle(reader);
  writer.WriteText("new");
  writer.Close();
  EXPECT_EQ("new", folder.ReadFile("out.ini"));
}

TEST(FileWriterTest, OpenFailureLeavesTheWriterClosed) {
  TestFolder folder("writer");
  FileWriter writer;
  EXPECT_EQ(0, writer.Open(folder.PathOf("missing\\out.ini").c_str()));
  EXPECT_EQ(0u, writer.WriteText("lost"));
  EXPECT_EQ(0u, writer.WriteNewLine());
  writer.Close();
}

TEST(FileWriterTest, SecondOpenReleasesTheFirstFile) {
  TestFolder folder("writer");
  FileWriter writer;
  ASSERT_EQ(1, writer.Open(folder.PathOf("first.ini").c_str()));
  ASSERT_EQ(1, writer.Open(folder.PathOf("second.ini").c_str()));
  writer.WriteText("2");
  // The first file is no longer held: it can be replaced by anyone.
  EXPECT_TRUE(folder.WriteFile("first.ini", "1"));
  writer.Close();
  EXPECT_EQ("1", folder.ReadFile("first.ini"));
  EXPECT_EQ("2", folder.ReadFile("second.ini"));
}

}  // namespace
