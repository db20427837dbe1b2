#include <windows.h>

#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

// The test script mounts a 64 KiB file system and names it here.
const char* FullDiskFolder() {
  return std::getenv("PINDAREL_FULL_DISK");
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Noise keeps the JPEG from compressing below the disk's size.
void FillNoise(DibImage& image) {
  unsigned state = 12345;
  const size_t size = static_cast<size_t>(image.Stride()) * image.Height();
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    image.Bits()[i] = static_cast<BYTE>(state >> 16);
  }
}

class FullDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!FullDiskFolder())
      GTEST_SKIP() << "PINDAREL_FULL_DISK is not set (scripts/test.sh sets it)";
    folder_ = FullDiskFolder();
    // 300 x 300 pixels are about 270 KB of BMP, four times the disk.
    ASSERT_EQ(1, sheet_.Create(300, 300, 24, nullptr));
    FillNoise(sheet_);
  }
  std::string PathOf(const char* name) const { return folder_ + "\\" + name; }

  std::string folder_;
  DibImage sheet_;
};

// A write that runs out of space is a failure, and the partial file is gone, so no truncated
// picture can pass for a saved one; afterwards the disk has room again.
TEST_F(FullDiskTest, SavesThatRunOutOfSpaceFailAndLeaveNoFile) {
  const std::string bmp = PathOf("full.bmp");
  EXPECT_EQ(0, sheet_.SaveBmp(bmp.c_str()));
  EXPECT_FALSE(FileExists(bmp));

  for (int progressive : {0, 1}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::string jpeg = PathOf("full.jpg");
    EXPECT_EQ(0, sheet_.SaveJpeg(jpeg.c_str(), 100, progressive));
    EXPECT_FALSE(FileExists(jpeg));
  }

  DibImage small;
  ASSERT_EQ(1, small.Create(20, 20, 24, nullptr));
  FillNoise(small);
  const std::string fits = PathOf("fits.bmp");
  EXPECT_EQ(1, small.SaveBmp(fits.c_str()));
  EXPECT_TRUE(FileExists(fits));
  DeleteFileA(fits.c_str());
}

}  // namespace
