// Times the imaging operations on the sizes the program meets: frame to cell scaling, the cell
// effects, HDR to SDR conversion of a decoded picture, the blank-frame test of a decoded frame
// and the JPEG and PNG output of a sheet.
// One line per case:
//   case <name> <median seconds per call> <megapixels of input per second>
// Usage: bench_imaging.exe [--sheet <P6 PPM file>]  (without one, a sheet is composed here)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/Clock.h"
#include "imaging/BlankFrame.h"
#include "imaging/DibImage.h"
#include "imaging/Effects.h"
#include "imaging/HdrToneMapper.h"
#include "imaging/PngWriter.h"
#include "imaging/ResampleTable.h"
#include "imaging/Resampler.h"

namespace {

constexpr int kFrameBits = 32;
constexpr int kCellBits = 24;
constexpr int kWarmupRuns = 2;
constexpr int kResampleRuns = 31;
constexpr int kPlainRuns = 7;
constexpr int kEffectRuns = 101;
constexpr int kJpegRuns = 11;
constexpr int kPngRuns = 5;
constexpr int kHdrRuns = 21;
constexpr int kBlankRuns = 201;
// More than any cache: reading it between runs leaves none of the frame cached.
constexpr size_t kCacheFlushBytes = 64 << 20;
constexpr int kCellWidth = 320;
constexpr int kCellHeight = 180;
constexpr int kSheetColumns = 10;
constexpr int kSheetRows = 10;
constexpr int kJpegQuality = 85;
constexpr int kPpmMaxValue = 255;
constexpr double kMega = 1e6;
const char kJpegOutput[] = "bench_sheet.jpg";
const char kPngOutput[] = "bench_sheet.png";

// Median time of `run`, each call preceded by an untimed `prepare`.
template <class Prepare, class Run>
double MedianSeconds(int runs, Prepare prepare, Run run) {
  std::vector<double> samples;
  for (int n = 0; n < kWarmupRuns + runs; ++n) {
    prepare();
    const LONGLONG start = ClockTicks();
    run();
    const LONGLONG stop = ClockTicks();
    if (n >= kWarmupRuns)
      samples.push_back(TicksToSeconds(stop - start));
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <class Run>
double MedianSeconds(int runs, Run run) {
  return MedianSeconds(
      runs, [] {}, run);
}

void Report(const char* name, double seconds, double inputPixels) {
  std::printf("case %s %.6f %.2f\n", name, seconds, inputPixels / seconds / kMega);
  std::fflush(stdout);
}

// A busy picture (gradients crossed with a hashed texture), different for every seed.
int MakeFrame(DibImage& image, int width, int height, int bitCount, unsigned seed) {
  if (!image.Create(width, height, bitCount, nullptr))
    return 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      unsigned hash = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
      hash ^= hash >> 13;
      for (int b = 0; b < image.BytesPerPixel(); ++b)
        pixel[b] = static_cast<BYTE>(((x + seed * 31) * (b + 1) + y * (3 - b)) / 4 +
                                     (hash >> (b * 8) & 0x3F));
    }
  }
  return 1;
}

int ReadPpmNumber(FILE* file, int& value) {
  int c = std::fgetc(file);
  while (c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    if (c == '#') {
      while (c != '\n' && c != EOF)
        c = std::fgetc(file);
    }
    c = std::fgetc(file);
  }
  if (c < '0' || c > '9')
    return 0;
  value = 0;
  while (c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    c = std::fgetc(file);
  }
  return 1;  // the one whitespace byte after the number is consumed
}

// Reads a binary PPM (P6, 8 bits) into a 24-bit image; rows of the file run from the top.
int LoadPpm(const char* path, DibImage& image) {
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return 0;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  char magic[2] = {};
  const bool header = std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) &&
                      magic[0] == 'P' && magic[1] == '6' && ReadPpmNumber(file, width) &&
                      ReadPpmNumber(file, height) && ReadPpmNumber(file, maxValue) &&
                      maxValue == kPpmMaxValue;
  int ok = header && image.Create(width, height, kCellBits, nullptr);
  std::vector<BYTE> row(static_cast<size_t>(width) * 3);
  for (int y = 0; ok && y < height; ++y) {
    ok = std::fread(row.data(), 1, row.size(), file) == row.size();
    BYTE* pixel = image.PixelAddress(0, y);
    for (int x = 0; ok && x < width; ++x, pixel += 3) {
      pixel[0] = row[x * 3 + 2];
      pixel[1] = row[x * 3 + 1];
      pixel[2] = row[x * 3];
    }
  }
  std::fclose(file);
  return ok;
}

// A sheet as the program makes one: frames scaled into a grid of cells.
int ComposeSheet(DibImage& sheet) {
  if (!sheet.Create(kCellWidth * kSheetColumns, kCellHeight * kSheetRows, kCellBits, nullptr))
    return 0;
  for (int cell = 0; cell < kSheetColumns * kSheetRows; ++cell) {
    DibImage frame;
    DibImage scaled;
    if (!MakeFrame(frame, 640, 360, kFrameBits, cell))
      return 0;
    ResampleTo(frame, scaled, kCellWidth, kCellHeight);
    sheet.Paste(cell % kSheetColumns * kCellWidth, cell / kSheetColumns * kCellHeight, scaled, 0, 0,
                0, 0);
  }
  return 1;
}

const char* EngineName(ResampleEngine engine) {
  switch (engine) {
    case ResampleEngine::kPlain:
      return "plain";
    case ResampleEngine::kSse2:
      return "sse2";
    case ResampleEngine::kSse41:
      return "sse41";
  }
  return "?";
}

struct ResampleCase {
  int width;
  int height;
  int targetWidth;
  int targetHeight;
};

const ResampleCase kResampleCases[] = {
    {1920, 1080, 320, 180},
    {1280, 720, 256, 144},
    {320, 240, 640, 480},
};

int BenchResampling() {
  for (const ResampleCase& c : kResampleCases) {
    DibImage frame;
    if (!MakeFrame(frame, c.width, c.height, kFrameBits, 1))
      return 0;
    const double pixels = static_cast<double>(c.width) * c.height;
    char name[96];
    std::snprintf(name, sizeof(name), "resample_%dx%d_to_%dx%d", c.width, c.height, c.targetWidth,
                  c.targetHeight);
    DibImage cell;
    Report(name,
           MedianSeconds(kResampleRuns,
                         [&] { ResampleTo(frame, cell, c.targetWidth, c.targetHeight); }),
           pixels);
    // The other engines, to show what the vector code buys.
    for (ResampleEngine engine : {ResampleEngine::kSse2, ResampleEngine::kPlain}) {
      if (engine == FastestResampleEngine())
        continue;
      char engineCase[128];
      std::snprintf(engineCase, sizeof(engineCase), "%s_%s", name, EngineName(engine));
      const int runs = engine == ResampleEngine::kPlain ? kPlainRuns : kResampleRuns;
      Report(engineCase,
             MedianSeconds(
                 runs, [&] { ResampleWith(engine, frame, cell, c.targetWidth, c.targetHeight); }),
             pixels);
    }
    char tablesCase[128];
    std::snprintf(tablesCase, sizeof(tablesCase), "%s_tables_only", name);
    Report(tablesCase,
           MedianSeconds(kResampleRuns,
                         [&] {
                           ResampleTable columns;
                           ResampleTable rows;
                           columns.Build(c.width, c.targetWidth);
                           rows.Build(c.height, c.targetHeight);
                         }),
           pixels);
  }
  return 1;
}

int BenchEffects() {
  DibImage frame;
  DibImage pristine;
  DibImage cell;
  if (!MakeFrame(frame, 1920, 1080, kFrameBits, 7) ||
      !cell.Create(kCellWidth, kCellHeight, kCellBits, nullptr)) {
    return 0;
  }
  ResampleTo(frame, pristine, kCellWidth, kCellHeight);
  const double pixels = static_cast<double>(kCellWidth) * kCellHeight;
  auto restore = [&] { cell.Paste(0, 0, pristine, 0, 0, 0, 0); };
  Report("effect_grayscale_320x180",
         MedianSeconds(kEffectRuns, restore, [&] { ApplyEffect(cell, Effect::kGrayscale); }),
         pixels);
  Report("effect_sepia_320x180",
         MedianSeconds(kEffectRuns, restore, [&] { ApplyEffect(cell, Effect::kSepia); }), pixels);
  Report("effect_sharpen_320x180",
         MedianSeconds(kEffectRuns, restore, [&] { ApplyEffect(cell, Effect::kSharpen); }), pixels);
  Report("effect_blur_320x180",
         MedianSeconds(kEffectRuns, restore, [&] { ApplyEffect(cell, Effect::kBlur); }), pixels);
  Report("effect_contrast_320x180",
         MedianSeconds(kEffectRuns, restore, [&] { ApplyEffect(cell, Effect::kContrast); }),
         pixels);
  return 1;
}

// A 1920 x 1080 10-bit 4:2:0 picture as decoders give it, busy in light and colour: the whole
// PQ range in luma, chroma reaching outside BT.709.
int BenchHdr() {
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  constexpr int kChromaWidth = kWidth / 2;
  constexpr int kChromaHeight = kHeight / 2;
  std::vector<uint16_t> luma(static_cast<size_t>(kWidth) * kHeight);
  std::vector<uint16_t> cb(static_cast<size_t>(kChromaWidth) * kChromaHeight);
  std::vector<uint16_t> cr(cb.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned hash = (x * 73856093u) ^ (y * 19349663u);
      luma[static_cast<size_t>(y) * kWidth + x] =
          static_cast<uint16_t>(64 + (x * 876 / kWidth + (hash >> 7 & 0x1F)) % 877);
    }
  }
  for (int y = 0; y < kChromaHeight; ++y) {
    for (int x = 0; x < kChromaWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kChromaWidth + x;
      cb[at] = static_cast<uint16_t>(64 + (y * 896 / kChromaHeight + x % 64) % 897);
      cr[at] = static_cast<uint16_t>(64 + (x * 896 / kChromaWidth + y % 64) % 897);
    }
  }
  const YuvPlanes planes = {
      {reinterpret_cast<const uint8_t*>(luma.data()), reinterpret_cast<const uint8_t*>(cb.data()),
       reinterpret_cast<const uint8_t*>(cr.data())},
      {kWidth * 2, kChromaWidth * 2, kChromaWidth * 2},
      kWidth,
      kHeight,
      10,
      1,
      1};
  DibImage image;
  if (!image.Create(kWidth, kHeight, kFrameBits, nullptr))
    return 0;
  const double pixels = static_cast<double>(kWidth) * kHeight;
  HdrToneMapper mapper;
  Report("hdr_setup_pq",
         MedianSeconds(kHdrRuns, [&] { mapper.SetUp(HdrTransfer::kPq, false, 1000.0); }), pixels);
  int converted = 1;
  Report("hdr_pq_1920x1080_10bit_420",
         MedianSeconds(kHdrRuns, [&] { converted &= mapper.Convert(planes, image); }), pixels);
  mapper.SetUp(HdrTransfer::kHlg, false, 1000.0);
  Report("hdr_hlg_1920x1080_10bit_420",
         MedianSeconds(kHdrRuns, [&] { converted &= mapper.Convert(planes, image); }), pixels);
  if (!converted) {
    std::fprintf(stderr, "bench_imaging: HDR conversion failed\n");
    return 0;
  }
  return 1;
}

// The test every moment's frame goes through when blank frames are skipped: on a busy picture
// and on a black one, with the frame in the cache as the converter leaves it, and cold.
int BenchBlankFrame() {
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  DibImage busy;
  DibImage black;
  if (!MakeFrame(busy, kWidth, kHeight, kFrameBits, 3) ||
      !black.Create(kWidth, kHeight, kFrameBits, nullptr))
    return 0;
  const double pixels = static_cast<double>(kWidth) * kHeight;
  int answers = 0;
  Report("blank_1920x1080_picture",
         MedianSeconds(kBlankRuns, [&] { answers += BlankFrame::IsBlank(busy); }), pixels);
  Report("blank_1920x1080_black",
         MedianSeconds(kBlankRuns, [&] { answers += BlankFrame::IsBlank(black); }), pixels);
  std::vector<BYTE> flush(kCacheFlushBytes);
  auto evict = [&] {
    for (size_t i = 0; i < flush.size(); i += 64)
      ++flush[i];
  };
  Report("blank_1920x1080_picture_cold",
         MedianSeconds(kBlankRuns, evict, [&] { answers += BlankFrame::IsBlank(busy); }), pixels);
  // Every call on the picture said "not blank" and every call on black said "blank".
  const int expected = kWarmupRuns + kBlankRuns;
  if (answers != expected) {
    std::fprintf(stderr, "bench_imaging: the blank-frame test answered wrongly\n");
    return 0;
  }
  return 1;
}

int BenchJpeg(const char* sheetPath) {
  DibImage sheet;
  if (sheetPath ? !LoadPpm(sheetPath, sheet) : !ComposeSheet(sheet)) {
    std::fprintf(stderr, "bench_imaging: no sheet from %s\n", sheetPath ? sheetPath : "cells");
    return 0;
  }
  const double pixels = static_cast<double>(sheet.Width()) * sheet.Height();
  char name[96];
  for (int progressive : {0, 1}) {
    std::snprintf(name, sizeof(name), "jpeg_%dx%d_q%d_%s", sheet.Width(), sheet.Height(),
                  kJpegQuality, progressive ? "progressive" : "baseline");
    int saved = 1;
    const double seconds = MedianSeconds(
        kJpegRuns, [&] { saved &= sheet.SaveJpeg(kJpegOutput, kJpegQuality, progressive); });
    if (!saved) {
      std::fprintf(stderr, "bench_imaging: SaveJpeg failed\n");
      return 0;
    }
    Report(name, seconds, pixels);
    char copy[128];
    std::snprintf(copy, sizeof(copy), "bench_sheet_%s.jpg",
                  progressive ? "progressive" : "baseline");
    CopyFileA(kJpegOutput, copy, FALSE);
  }
  DeleteFileA(kJpegOutput);

  // The lossless output of the same sheet, through Windows' own encoder; the file stays, to be
  // compared with the JPEG copies.
  std::snprintf(name, sizeof(name), "png_%dx%d", sheet.Width(), sheet.Height());
  bool written = true;
  const double seconds =
      MedianSeconds(kPngRuns, [&] { written = PngWriter::Write(sheet, kPngOutput) && written; });
  if (!written) {
    std::fprintf(stderr, "bench_imaging: PngWriter::Write failed\n");
    return 0;
  }
  Report(name, seconds, pixels);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* sheetPath = nullptr;
  for (int n = 1; n + 1 < argc; ++n) {
    if (std::strcmp(argv[n], "--sheet") == 0)
      sheetPath = argv[n + 1];
  }
  std::printf("# resampler engine: %s\n", EngineName(FastestResampleEngine()));
  if (!BenchResampling() || !BenchEffects() || !BenchHdr() || !BenchBlankFrame() ||
      !BenchJpeg(sheetPath))
    return 1;
  return 0;
}
