#include "base/FileWriter.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

namespace {

TEST(FileWriterTest, WritesTextNewLinesAndBytes) {
  TestFolder folder("writer");
  const std::string path = folder.PathOf("out.ini");
  FileWriter writer;
  ASSERT_EQ(1, writer.Open(path.c_str()));
  EXPECT_EQ(5u, writer.WriteText("[set]"));
  EXPECT_EQ(2u, writer.WriteNewLine());
  // Texts go as their UTF-8 bytes, unconverted: "名前" is six, "🎬" four; then a byte run with a
  // NUL inside.
  EXPECT_EQ(6u, writer.WriteText("名前"));
  EXPECT_EQ(4u, writer.WriteText("🎬"));
  EXPECT_EQ(0u, writer.WriteText(""));
  const char bytes[] = {'a', '\0', 'b'};
  EXPECT_EQ(3u, writer.Write(bytes, sizeof(bytes)));
  writer.Close();
  writer.Close();
  EXPECT_EQ(std::string("[set]\r\n\xE5\x90\x8D\xE5\x89\x8D\xF0\x9F\x8E\xAC"
                        "a\0b",
                        20),
            folder.ReadFile("out.ini"));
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
