#include "imaging/PngWriter.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/ComPtr.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"

namespace {

// Code page 932 characters whose second byte is a backslash (0x5C).
#define HYOU "表"
#define SO "ソ"

constexpr size_t kSignatureBytes = 8;
constexpr size_t kWidthAt = 16;  // after the signature, IHDR's length and type
constexpr size_t kHeightAt = 20;
constexpr size_t kBitDepthAt = 24;
constexpr size_t kColourTypeAt = 25;
constexpr int kTrueColour = 2;  // RGB without alpha
const char kPngSignature[] = "\x89PNG\r\n\x1A\n";
// The last chunk: no data, "IEND" and its CRC. Nothing may follow it.
const char kPngEnd[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
constexpr size_t kPngEndBytes = sizeof(kPngEnd) - 1;

struct DecodedPng {
  bool decoded = false;
  int width = 0;
  int height = 0;
  WICPixelFormatGUID format = {};
  std::vector<BYTE> bgr;  // top row first, tightly packed
};

// Decodes the file's bytes with WIC's own PNG decoder, which the program does not use: a
// writer that wrote what it cannot read back would not pass.
DecodedPng DecodeWithWic(const std::string& bytes) {
  DecodedPng result;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, factory.PutVoid())) ||
      FAILED(factory->CreateStream(stream.Put())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Put())) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, frame.Put())) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(frame->GetPixelFormat(&result.format)))
    return result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  const UINT stride = width * 3;
  result.bgr.resize(static_cast<size_t>(stride) * height);
  result.decoded = result.format == GUID_WICPixelFormat24bppBGR &&
                   SUCCEEDED(frame->CopyPixels(
                       nullptr, stride, static_cast<UINT>(result.bgr.size()), result.bgr.data()));
  return result;
}

// Every byte value in every channel, different in each row and column; the fourth byte of a
// 32-bit picture is filled too, with values that must not reach the file.
void FillPattern(DibImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      unsigned hash = (x * 73856093u) ^ (y * 19349663u);
      hash ^= hash >> 13;
      for (int b = 0; b < image.BytesPerPixel(); ++b)
        pixel[b] = static_cast<BYTE>(hash >> (b * 7));
    }
  }
}

// The first pixel where the decoded picture differs from the image, or "" when none does.
std::string FirstDifference(const DibImage& image, const DecodedPng& png) {
  if (png.width != image.Width() || png.height != image.Height())
    return "size " + std::to_string(png.width) + " x " + std::to_string(png.height);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const BYTE* expected = image.PixelAddress(x, y);
      const BYTE* got = png.bgr.data() + (static_cast<size_t>(y) * png.width + x) * 3;
      for (int b = 0; b < 3; ++b) {
        if (expected[b] != got[b])
          return "byte " + std::to_string(b) + " of (" + std::to_string(x) + ", " +
                 std::to_string(y) + "): " + std::to_string(got[b]) + " instead of " +
                 std::to_string(expected[b]);
      }
    }
  }
  return "";
}

int BigEndianAt(const std::string& bytes, size_t at) {
  return static_cast<BYTE>(bytes[at]) << 24 | static_cast<BYTE>(bytes[at + 1]) << 16 |
         static_cast<BYTE>(bytes[at + 2]) << 8 | static_cast<BYTE>(bytes[at + 3]);
}

// A COM apartment for the test's own decoder, on the test's thread.
class PngWriterTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override { CoUninitialize(); }

  TestFolder folder_{"png_writer"};
};

struct SizeCase {
  int width;
  int height;
};

// Odd widths leave padding at the end of every 24-bit row; 1 x 1 is the smallest picture;
// the wide one needs more than one block of rows.
const SizeCase kSizes[] = {{1, 1}, {3, 2}, {17, 5}, {254, 3}, {321, 181}, {4001, 300}};

TEST_F(PngWriterTest, DecodesToExactlyThePicturesPixels) {
  for (int bitCount : {24, 32}) {
    for (const SizeCase& size : kSizes) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " +
                   std::to_string(bitCount) + " bits");
      DibImage image;
      ASSERT_EQ(1, image.Create(size.width, size.height, bitCount, nullptr));
      FillPattern(image);
      const std::string path = folder_.PathOf("picture.png");
      ASSERT_TRUE(PngWriter::Write(image, path.c_str()));

      const std::string bytes = ReadWholeFile(path);
      ASSERT_GT(bytes.size(), kColourTypeAt);
      EXPECT_EQ(std::string(kPngSignature, kSignatureBytes), bytes.substr(0, kSignatureBytes));
      EXPECT_EQ(size.width, BigEndianAt(bytes, kWidthAt));
      EXPECT_EQ(size.height, BigEndianAt(bytes, kHeightAt));
      EXPECT_EQ(8, bytes[kBitDepthAt]) << "bits per channel";
      EXPECT_EQ(kTrueColour, bytes[kColourTypeAt]) << "colour type: RGB without alpha";
      EXPECT_EQ(std::string(kPngEnd, kPngEndBytes), bytes.substr(bytes.size() - kPngEndBytes))
          << "the file must end where the encoder stopped";

      const DecodedPng png = DecodeWithWic(bytes);
      ASSERT_TRUE(png.decoded) << "WIC's decoder could not read it as 24-bit BGR";
      EXPECT_EQ("", FirstDifference(image, png));
    }
  }
}

// A sheet is mostly flat colour and soft gradients: lossless must still be far below a BMP.
TEST_F(PngWriterTest, FlatPicturesCompressFarBelowTheirBitmap) {
  DibImage image;
  ASSERT_EQ(1, image.Create(640, 360, 24, nullptr));
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      pixel[0] = static_cast<BYTE>(x / 3);
      pixel[1] = static_cast<BYTE>(y / 2);
      pixel[2] = 40;
    }
  }
  const std::string png = folder_.PathOf("flat.png");
  const std::string bmp = folder_.PathOf("flat.bmp");
  ASSERT_TRUE(PngWriter::Write(image, png.c_str()));
  ASSERT_EQ(1, image.SaveBmp(bmp.c_str()));
  const size_t pngSize = ReadWholeFile(png).size();
  EXPECT_LT(pngSize * 10, ReadWholeFile(bmp).size()) << pngSize << " bytes of PNG";
}

TEST_F(PngWriterTest, JapanesePathsAreCodePage932) {
  DibImage image;
  ASSERT_EQ(1, image.Create(33, 9, 32, nullptr));
  FillPattern(image);
  const std::string name = "一覧" HYOU SO ".png";
  ASSERT_TRUE(PngWriter::Write(image, folder_.PathOf(name).c_str()));
  EXPECT_EQ(std::vector<std::string>{name}, folder_.FileNames());
  const DecodedPng png = DecodeWithWic(folder_.ReadFile(name));
  ASSERT_TRUE(png.decoded);
  EXPECT_EQ("", FirstDifference(image, png));
}

TEST_F(PngWriterTest, ReplacesAnExistingFile) {
  DibImage image;
  ASSERT_EQ(1, image.Create(5, 4, 24, nullptr));
  FillPattern(image);
  ASSERT_TRUE(folder_.WriteFile("old.png", std::string(100000, 'x')));
  ASSERT_TRUE(PngWriter::Write(image, folder_.PathOf("old.png").c_str()));
  const DecodedPng png = DecodeWithWic(folder_.ReadFile("old.png"));
  ASSERT_TRUE(png.decoded) << "the old bytes are still in the file";
  EXPECT_EQ("", FirstDifference(image, png));
}

// A write that cannot happen says so and leaves the disk as it was: no file where the folder
// is missing, a file that cannot be opened for writing untouched.
TEST_F(PngWriterTest, FailedWritesReportFailureAndLeaveNoHalfFile) {
  DibImage image;
  ASSERT_EQ(1, image.Create(40, 30, 24, nullptr));
  FillPattern(image);

  EXPECT_FALSE(PngWriter::Write(image, folder_.PathOf("missing\\sheet.png").c_str()));
  EXPECT_FALSE(folder_.Exists("missing"));
  EXPECT_FALSE(PngWriter::Write(image, folder_.path.c_str())) << "a folder's own path";

  // Open in another program that shares no writing, as a viewer may hold it.
  const std::string old = "old bytes";
  ASSERT_TRUE(folder_.WriteFile("open.png", old));
  const std::string open = folder_.PathOf("open.png");
  HANDLE viewer = CreateFileA(open.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, viewer);
  EXPECT_FALSE(PngWriter::Write(image, open.c_str()));
  CloseHandle(viewer);
  EXPECT_TRUE(folder_.ReadFile("open.png") == old) << "the open file was changed";
  EXPECT_EQ((std::vector<std::string>{"open.png"}), folder_.FileNames());
}

TEST_F(PngWriterTest, ReadOnlyFilesStayAsTheyWere) {
  DibImage image;
  ASSERT_EQ(1, image.Create(40, 30, 24, nullptr));
  FillPattern(image);
  const std::string old = "old bytes";
  ASSERT_TRUE(folder_.WriteFile("locked.png", old));
  const std::string locked = folder_.PathOf("locked.png");
  ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine keeps the flag as the Unix permissions, which the superuser writes through.
  HANDLE probe = CreateFileA(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "this system lets the read-only file be written (Wine run as root)";
  }
  EXPECT_FALSE(PngWriter::Write(image, locked.c_str()));
  EXPECT_TRUE(folder_.ReadFile("locked.png") == old) << "the read-only file was changed";
}

// Pictures the writer has no PNG form for are refused before any file is made.
TEST_F(PngWriterTest, RefusesPicturesWithoutThreeColourBytes) {
  DibImage empty;
  EXPECT_FALSE(PngWriter::Write(empty, folder_.PathOf("empty.png").c_str()));
  for (int bitCount : {8, 16}) {
    DibImage image;
    ASSERT_EQ(1, image.Create(4, 4, bitCount, nullptr));
    EXPECT_FALSE(PngWriter::Write(image, folder_.PathOf("low.png").c_str())) << bitCount;
  }
  EXPECT_TRUE(folder_.FileNames().empty());
}

// The test script mounts a 64 KiB file system and names it here.
TEST_F(PngWriterTest, RunningOutOfSpaceFailsAndLeavesNoFile) {
  const std::string full = EnvironmentText("PINDAREL_FULL_DISK");
  if (full.empty())
    GTEST_SKIP() << "PINDAREL_FULL_DISK is not set (scripts/test.sh sets it)";
  // Noise does not compress: 300 x 300 pixels make a PNG of about 270 KB.
  DibImage image;
  ASSERT_EQ(1, image.Create(300, 300, 24, nullptr));
  unsigned state = 12345;
  for (size_t i = 0; i < static_cast<size_t>(image.Stride()) * image.Height(); ++i) {
    state = state * 1103515245u + 12345u;
    image.Bits()[i] = static_cast<BYTE>(state >> 16);
  }
  const std::string path = full + "\\full.png";
  EXPECT_FALSE(PngWriter::Write(image, path.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

// What a write does to the COM of a thread it runs on, whatever the thread had before.
struct ApartmentCase {
  const char* label;
  bool initialise;
  DWORD model;
  HRESULT afterwards;  // what the same CoInitializeEx answers after the write
};

const ApartmentCase kApartments[] = {
    // Nothing was initialised, and nothing is left: a fresh call succeeds outright.
    {"no COM", false, COINIT_APARTMENTTHREADED, S_OK},
    {"single-threaded", true, COINIT_APARTMENTTHREADED, S_FALSE},
    {"multithreaded", true, COINIT_MULTITHREADED, S_FALSE},
};

TEST_F(PngWriterTest, LeavesTheThreadsApartmentAsItWas) {
  DibImage image;
  ASSERT_EQ(1, image.Create(7, 3, 24, nullptr));
  FillPattern(image);
  for (const ApartmentCase& apartment : kApartments) {
    SCOPED_TRACE(apartment.label);
    const std::string path = folder_.PathOf(std::string(apartment.label) + ".png");
    bool written = false;
    HRESULT afterwards = E_FAIL;
    std::thread thread([&] {
      if (apartment.initialise && FAILED(CoInitializeEx(nullptr, apartment.model)))
        return;
      written = PngWriter::Write(image, path.c_str());
      afterwards = CoInitializeEx(nullptr, apartment.model);
      if (SUCCEEDED(afterwards))
        CoUninitialize();
      if (apartment.initialise)
        CoUninitialize();
    });
    thread.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(apartment.afterwards, afterwards);
  }
}

}  // namespace
