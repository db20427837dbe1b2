#include "base/FileHelpers.h"

#include <windows.h>

#include <winioctl.h>

#include <cstdint>
#include <string>

#include "FileTestSupport.h"
#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

namespace {

// The sample folder, asked about without a search of one's own.
class FileHelpersTest : public SampleFolderTest {};

TEST_F(FileHelpersTest, FileExistsAndFileSizeOf) {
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

}  // namespace
