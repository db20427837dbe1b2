#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"

#include "jpeglib.h"

namespace {

constexpr int kMarkerSof0 = 0xC0;  // baseline sequential frame
constexpr int kMarkerSof2 = 0xC2;  // progressive frame
constexpr int kMarkerSos = 0xDA;
constexpr int kMarkerEoi = 0xD9;
constexpr int kLibraryMaxDimension = 65500;
constexpr int kQuantEntries = 64;
// JPEG is lossy; flat 16-row bands at high quality stay this close to their colour.
constexpr int kColourTolerance = 8;

struct Rgb {
  int red;
  int green;
  int blue;
};

const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBlue = {0, 0, 255};
constexpr int kBandHeight = 16;

std::vector<BYTE> ReadBytes(const char* path) {
  std::vector<BYTE> data;
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return data;
  BYTE buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    data.insert(data.end(), buffer, buffer + got);
  std::fclose(file);
  return data;
}

bool FileExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void WriteBytes(const char* path, size_t count, BYTE value) {
  FILE* file = std::fopen(path, "wb");
  ASSERT_NE(nullptr, file);
  const std::vector<BYTE> data(count, value);
  ASSERT_EQ(count, std::fwrite(data.data(), 1, count, file));
  ASSERT_EQ(0, std::fclose(file));
}

// The marker codes of a JPEG stream in order, stepping over segments and entropy-coded data.
std::vector<int> ListMarkers(const std::vector<BYTE>& data) {
  std::vector<int> markers;
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8)
    return markers;
  size_t pos = 2;
  while (pos + 1 < data.size()) {
    if (data[pos] != 0xFF)
      return markers;  // not at a marker: malformed
    const int code = data[pos + 1];
    if (code == 0xFF) {
      ++pos;  // fill byte
      continue;
    }
    markers.push_back(code);
    pos += 2;
    if (code == kMarkerEoi)
      break;
    if (pos + 1 >= data.size())
      break;
    pos += (data[pos] << 8) | data[pos + 1];
    if (code != kMarkerSos)
      continue;
    // Entropy-coded data runs to the next marker that is not a stuffed zero or a restart.
    while (pos + 1 < data.size() &&
           !(data[pos] == 0xFF && data[pos + 1] != 0 && (data[pos + 1] & 0xF8) != 0xD0))
      ++pos;
  }
  return markers;
}

int CountOf(const std::vector<int>& markers, int code) {
  int count = 0;
  for (int marker : markers)
    count += marker == code;
  return count;
}

struct DecodedJpeg {
  int width = 0;
  int height = 0;
  std::vector<BYTE> rgb;  // top row first, red, green, blue
  std::vector<std::vector<int>> quantTables;
};

// Decodes with the library's own decoder (its standard error manager: a broken file ends the
// test process with the library's message, which fails the run as plainly).
DecodedJpeg Decode(const std::vector<BYTE>& data) {
  DecodedJpeg result;
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (!info.quant_tbl_ptrs[t])
      continue;
    std::vector<int> table(kQuantEntries);
    for (int i = 0; i < kQuantEntries; ++i)
      table[i] = info.quant_tbl_ptrs[t]->quantval[i];
    result.quantTables.push_back(table);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  result.width = static_cast<int>(info.output_width);
  result.height = static_cast<int>(info.output_height);
  const size_t rowBytes = static_cast<size_t>(result.width) * info.output_components;
  result.rgb.resize(rowBytes * result.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = result.rgb.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return result;
}

void ExpectNear(const DecodedJpeg& image, int x, int y, Rgb expected) {
  const BYTE* pixel = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
  EXPECT_NEAR(expected.red, pixel[0], kColourTolerance) << "red at (" << x << ", " << y << ")";
  EXPECT_NEAR(expected.green, pixel[1], kColourTolerance) << "green at (" << x << ", " << y << ")";
  EXPECT_NEAR(expected.blue, pixel[2], kColourTolerance) << "blue at (" << x << ", " << y << ")";
}

class JpegWriterTest : public testing::Test {
 protected:
  // A path in the working folder, deleted again after the test.
  const char* Path(const char* name) {
    paths.push_back(std::string("jpegwriter_") + name);
    DeleteFileA(paths.back().c_str());
    return paths.back().c_str();
  }

  void TearDown() override {
    for (const std::string& path : paths)
      DeleteFileA(path.c_str());
  }

  // Three 16-row bands, red over green over blue; the width leaves fill bytes in every row.
  static void MakeBands(DibImage& image, int width) {
    ASSERT_EQ(1, image.Create(width, 3 * kBandHeight, 24, nullptr));
    const Rgb bands[] = {kRed, kGreen, kBlue};
    for (int y = 0; y < image.Height(); ++y) {
      const Rgb& colour = bands[y / kBandHeight];
      for (int x = 0; x < width; ++x) {
        BYTE* pixel = image.PixelAddress(x, y);
        pixel[0] = static_cast<BYTE>(colour.blue);
        pixel[1] = static_cast<BYTE>(colour.green);
        pixel[2] = static_cast<BYTE>(colour.red);
      }
    }
  }

  std::deque<std::string> paths;  // push_back leaves earlier strings where they are
};

TEST_F(JpegWriterTest, KeepsColoursSizeAndTopToBottomOrder) {
  const int kWidth = 50;  // 150 bytes of pixels in a 152-byte row
  DibImage image;
  MakeBands(image, kWidth);
  for (int progressive : {0, 1}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const char* path = Path(progressive ? "bands_progressive.jpg" : "bands_baseline.jpg");
    ASSERT_EQ(1, image.SaveJpeg(path, 95, progressive));
    const DecodedJpeg decoded = Decode(ReadBytes(path));
    ASSERT_EQ(kWidth, decoded.width);
    ASSERT_EQ(3 * kBandHeight, decoded.height);
    const Rgb bands[] = {kRed, kGreen, kBlue};
    for (int band = 0; band < 3; ++band) {
      SCOPED_TRACE("band " + std::to_string(band));
      const int y = band * kBandHeight + kBandHeight / 2;
      for (int x : {2, kWidth / 2, kWidth - 3})
        ExpectNear(decoded, x, y, bands[band]);
    }
  }
}

TEST_F(JpegWriterTest, ProgressiveChoiceSelectsFrameTypeAndScans) {
  DibImage image;
  MakeBands(image, 40);
  const struct {
    int progressive;
    int frameMarker;
    int otherFrameMarker;
    int scans;  // the library's standard script has 10 scans for 3 components
  } kCases[] = {{0, kMarkerSof0, kMarkerSof2, 1},
                {1, kMarkerSof2, kMarkerSof0, 10},
                {7, kMarkerSof2, kMarkerSof0, 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("progressive " + std::to_string(c.progressive));
    const char* path = Path("frame.jpg");
    ASSERT_EQ(1, image.SaveJpeg(path, 75, c.progressive));
    const std::vector<int> markers = ListMarkers(ReadBytes(path));
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(kMarkerEoi, markers.back());
    EXPECT_EQ(1, CountOf(markers, c.frameMarker));
    EXPECT_EQ(0, CountOf(markers, c.otherFrameMarker));
    EXPECT_EQ(c.scans, CountOf(markers, kMarkerSos));
  }
}

TEST_F(JpegWriterTest, QualityReachesLibraryWithBaselineTables) {
  DibImage image;
  MakeBands(image, 40);
  const struct {
    int quality;
    int everyQuantEntry;  // 1 at full quality; at quality 1 the scaled tables hit the 255 cap
  } kCases[] = {{100, 1}, {1, 255}};
  std::vector<BYTE> files[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("quality " + std::to_string(kCases[i].quality));
    const char* path = Path(("quality" + std::to_string(kCases[i].quality) + ".jpg").c_str());
    ASSERT_EQ(1, image.SaveJpeg(path, kCases[i].quality, 0));
    files[i] = ReadBytes(path);
    const DecodedJpeg decoded = Decode(files[i]);
    ASSERT_EQ(2u, decoded.quantTables.size());
    for (const std::vector<int>& table : decoded.quantTables) {
      for (int entry : table)
        ASSERT_EQ(kCases[i].everyQuantEntry, entry);
    }
  }
  EXPECT_GT(files[0].size(), files[1].size());

  // Out-of-range values are limited by the library's scaling: the same files as 1 and 100.
  const char* low = Path("quality0.jpg");
  const char* high = Path("quality150.jpg");
  ASSERT_EQ(1, image.SaveJpeg(low, 0, 0));
  ASSERT_EQ(1, image.SaveJpeg(high, 150, 0));
  EXPECT_EQ(files[1], ReadBytes(low));
  EXPECT_EQ(files[0], ReadBytes(high));
}

TEST_F(JpegWriterTest, ReplacesExistingFile) {
  DibImage image;
  MakeBands(image, 24);
  const char* fresh = Path("fresh.jpg");
  ASSERT_EQ(1, image.SaveJpeg(fresh, 80, 0));
  const std::vector<BYTE> expected = ReadBytes(fresh);
  ASSERT_FALSE(expected.empty());

  const char* existing = Path("existing.jpg");
  WriteBytes(existing, 3 * expected.size(), 'x');
  ASSERT_EQ(1, image.SaveJpeg(existing, 80, 0));
  EXPECT_EQ(expected, ReadBytes(existing));
}

TEST_F(JpegWriterTest, RefusesImagesThatAreNot24Bit) {
  for (int bitCount : {32, 16, 8}) {
    SCOPED_TRACE(std::to_string(bitCount) + " bits");
    DibImage image;
    ASSERT_EQ(1, image.Create(16, 16, bitCount, nullptr));
    const char* path = Path("deep.jpg");
    EXPECT_EQ(0, image.SaveJpeg(path, 80, 0));
    EXPECT_FALSE(FileExists(path));

    // Nothing is touched: an existing file keeps its content.
    WriteBytes(path, 10, 'k');
    EXPECT_EQ(0, image.SaveJpeg(path, 80, 0));
    EXPECT_EQ(std::vector<BYTE>(10, 'k'), ReadBytes(path));
  }
}

TEST_F(JpegWriterTest, ReleasedImageWritesNothing) {
  DibImage image;
  MakeBands(image, 16);
  image.Release();
  const char* path = Path("released.jpg");
  EXPECT_EQ(0, image.SaveJpeg(path, 80, 0));
  EXPECT_FALSE(FileExists(path));
}

TEST_F(JpegWriterTest, FailsWhenFileCannotBeOpened) {
  DibImage image;
  MakeBands(image, 16);
  EXPECT_EQ(0, image.SaveJpeg("jpegwriter_no_such_folder\\sheet.jpg", 80, 0));
  EXPECT_FALSE(FileExists("jpegwriter_no_such_folder"));
}

// The library refuses sizes beyond its limit with a fatal error; the writer must come back
// with 0 and remove what it had started, and the library must stay usable.
TEST_F(JpegWriterTest, LibraryErrorFailsWithoutEndingProcessOrLeavingFile) {
  const struct {
    const char* label;
    int width;
    int height;
  } kCases[] = {{"too wide", kLibraryMaxDimension + 1, 2},
                {"too high", 2, kLibraryMaxDimension + 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    DibImage huge;
    ASSERT_EQ(1, huge.Create(c.width, c.height, 24, nullptr));
    const char* path = Path("huge.jpg");
    EXPECT_EQ(0, huge.SaveJpeg(path, 80, 0));
    EXPECT_FALSE(FileExists(path));

    // An existing file at the path was already truncated; it is not left behind half-made.
    WriteBytes(path, 100, 'o');
    EXPECT_EQ(0, huge.SaveJpeg(path, 80, 1));
    EXPECT_FALSE(FileExists(path));
  }

  DibImage image;
  MakeBands(image, 16);
  const char* path = Path("after_error.jpg");
  ASSERT_EQ(1, image.SaveJpeg(path, 80, 0));
  EXPECT_EQ(16, Decode(ReadBytes(path)).width);
}

// A stream that stops taking data part-way (as a full disk does): the write error is fatal
// to the library, and must come back as 0 instead of ending the process. The stream here is a
// pipe whose reader goes away after the first bytes.
TEST_F(JpegWriterTest, FailedWriteFailsWithoutEndingProcess) {
  // Noise compresses badly, so the file is far larger than what the pipe buffers.
  DibImage image;
  ASSERT_EQ(1, image.Create(1024, 512, 24, nullptr));
  unsigned int seed = 12345;
  for (int i = 0; i < image.Stride() * image.Height(); ++i) {
    seed = seed * 1103515245u + 12345u;
    image.Bits()[i] = static_cast<BYTE>(seed >> 16);
  }

  const char* pipeName = "\\\\.\\pipe\\pindarel_jpegwriter_test";
  constexpr DWORD kPipeBuffer = 4096;
  HANDLE server = CreateNamedPipeA(pipeName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   kPipeBuffer, kPipeBuffer, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, server);
  BYTE head[2] = {0, 0};
  std::thread reader([server, &head] {
    ConnectNamedPipe(server, nullptr);
    DWORD got = 0;
    ReadFile(server, head, sizeof(head), &got, nullptr);
    CloseHandle(server);
  });

  const int result = image.SaveJpeg(pipeName, 100, 0);
  // Should the writer never have reached the pipe, this connection lets the reader end; else
  // the pipe is gone and the call fails harmlessly.
  HANDLE client = CreateFileA(pipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (client != INVALID_HANDLE_VALUE)
    CloseHandle(client);
  reader.join();
  EXPECT_EQ(0, result);
  // The writer did open the stream and start the file (the start-of-image marker).
  EXPECT_EQ(0xFF, head[0]);
  EXPECT_EQ(0xD8, head[1]);

  // The library is still usable afterwards.
  DibImage small;
  MakeBands(small, 16);
  const char* path = Path("after_write_error.jpg");
  EXPECT_EQ(1, small.SaveJpeg(path, 80, 0));
}

}  // namespace
