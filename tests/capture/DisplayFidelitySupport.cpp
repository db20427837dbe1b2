#include "DisplayFidelitySupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "capture/MovieJob.h"
#include "capture/MovieSource.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/Bgr.h"

namespace {

// The two patches, in sRGB: the stored picture's left half and its right half.
constexpr Bgr kRed = {40, 60, 200};
constexpr Bgr kGreen = {60, 200, 40};
// Eight-bit pictures differ from the patches by rounding only.
constexpr int kSdrTolerance = 6;
// HDR pictures come through 10-bit BT.2020 and a tone curve: BT.2390's roll-off from the
// 1000-nit mastering peak down to SDR white at 203 nits begins below these patches' 113 nits
// and takes 200 down to 198; 10-bit rounding and the BT.2020 round trip add up to 4.
constexpr int kHdrTolerance = 10;
// The white square, even rolled off (BT.2390 shows white as 230), against patches whose least
// channel is 60.
constexpr int kWhiteAbove = 160;

// The interlaced clips: a white bar over dark grey (20), 96 pixels further in the later field;
// there it runs down the lower half only.
constexpr int kBarSeenAbove = 80;
constexpr int kBarFullAbove = 220;

const char* const kCornerNames[] = {"top-left", "top-right", "bottom-left", "bottom-right"};

// Each movie's expectations, worked out from how it was made and checked with ffmpeg on the
// build machine (decoding with the matrix and range named, HDR by the inverse of its making,
// ffmpeg's own turn, scaling to the display aspect, yadif for the fields).
const std::vector<FidelityCase> kCases = {
    {"bt709-tagged.mp4", {1280, 720}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, true},
    {"bt709.ts", {1280, 720}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, false},
    // No colour tags: BT.709 for HD, BT.601 for SD.
    {"untagged1080.mp4", {1920, 1080}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, true},
    {"untagged576.mp4", {720, 576}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, true},
    {"fullrange.mp4", {1280, 720}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, false},
    {"pq.mkv", {320, 180}, true, Side::kLeft, Corner::kTopLeft, kHdrTolerance, false},
    {"hlg.mkv", {320, 180}, true, Side::kLeft, Corner::kTopLeft, kHdrTolerance, false},
    // Turned clockwise, as players turn them.
    {"rot90.mp4", {180, 320}, true, Side::kTop, Corner::kTopRight, kSdrTolerance, false},
    {"rot180.mp4", {320, 180}, true, Side::kRight, Corner::kBottomRight, kSdrTolerance, false},
    {"rot270.mp4", {180, 320}, true, Side::kBottom, Corner::kBottomLeft, kSdrTolerance, false},
    {"mirrored.mp4", {320, 180}, true, Side::kRight, Corner::kTopRight, kSdrTolerance, false},
    // Widened to the display aspect: 4:3 pixels, and a 16:9 DVD's 64:45.
    {"anamorphic1440.ts", {1920, 1080}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, false},
    {"dvd169.vob", {1024, 576}, true, Side::kLeft, Corner::kTopLeft, kSdrTolerance, false},
    // The moving bar, without patches or square.
    {"interlaced-tff.ts", {720, 576}, false, Side::kLeft, Corner::kTopLeft, 0, false},
    {"interlaced-bff.ts", {720, 576}, false, Side::kLeft, Corner::kTopLeft, 0, false},
};

// Two moments side by side.
constexpr int kCellsAcross = 2;
// Cells at the frame's own size, so the sheet is the shown picture; and cells at a quarter,
// less than half the picture's height, where one field alone would do.
constexpr int kWholePercent = 100;
constexpr int kQuarterPercent = 25;

std::string MoviePath(const char* name) {
  return TestMovie((std::string("fidelity\\") + name).c_str());
}

// The mean colour of the square of `side` pixels centred on (x, y).
Bgr MeanColour(const DibImage& image, int x, int y, int side) {
  long sums[3] = {0, 0, 0};
  int count = 0;
  for (int row = y - side / 2; row < y - side / 2 + side; ++row) {
    for (int column = x - side / 2; column < x - side / 2 + side; ++column) {
      const BYTE* pixel = image.PixelAddress(column, row);
      if (!pixel)
        continue;
      for (int channel = 0; channel < 3; ++channel)
        sums[channel] += pixel[channel];
      ++count;
    }
  }
  if (count == 0)
    return {-1, -1, -1};
  return {static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
          static_cast<int>(sums[2] / count)};
}

::testing::AssertionResult IsNear(const char* patch,
                                  const Bgr& got,
                                  const Bgr& want,
                                  int tolerance) {
  if (std::abs(got.blue - want.blue) <= tolerance &&
      std::abs(got.green - want.green) <= tolerance && std::abs(got.red - want.red) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the " << patch << " patch shows " << Describe(got) << " instead of " << Describe(want)
         << " (within " << tolerance << ")";
}

// The middle of the half of the picture on `side`.
POINT MiddleOf(Side side, int width, int height) {
  switch (side) {
    case Side::kLeft:
      return {width / 4, height / 2};
    case Side::kRight:
      return {width * 3 / 4, height / 2};
    case Side::kTop:
      return {width / 2, height / 4};
    case Side::kBottom:
      break;
  }
  return {width / 2, height * 3 / 4};
}

Side Opposite(Side side) {
  switch (side) {
    case Side::kLeft:
      return Side::kRight;
    case Side::kRight:
      return Side::kLeft;
    case Side::kTop:
      return Side::kBottom;
    case Side::kBottom:
      break;
  }
  return Side::kTop;
}

// The corners whose white square shows: each is a sixth of the picture's shorter side across,
// sampled in its middle half.
std::vector<std::string> WhiteCorners(const DibImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  const int square = std::min(width, height) / 6;
  const POINT middles[] = {{square / 2, square / 2},
                           {width - 1 - square / 2, square / 2},
                           {square / 2, height - 1 - square / 2},
                           {width - 1 - square / 2, height - 1 - square / 2}};
  std::vector<std::string> white;
  for (int corner = 0; corner < 4; ++corner) {
    const Bgr colour = MeanColour(image, middles[corner].x, middles[corner].y, square / 2);
    if (std::min({colour.blue, colour.green, colour.red}) > kWhiteAbove)
      white.push_back(kCornerNames[corner]);
  }
  return white;
}

void ExpectPatches(const DibImage& image, const FidelityCase& row) {
  const int side = std::max(4, std::min(image.Width(), image.Height()) / 10);
  const POINT red = MiddleOf(row.red, image.Width(), image.Height());
  const POINT green = MiddleOf(Opposite(row.red), image.Width(), image.Height());
  EXPECT_TRUE(IsNear("red", MeanColour(image, red.x, red.y, side), kRed, row.tolerance));
  EXPECT_TRUE(IsNear("green", MeanColour(image, green.x, green.y, side), kGreen, row.tolerance));
  const std::vector<std::string> corner = {kCornerNames[static_cast<int>(row.marker)]};
  EXPECT_EQ(corner, WhiteCorners(image)) << "the corners the white square shows in";
}

// Along a band of rows centred `downTo` of the way down, averaged down each column: how many
// runs of columns the bar lights, and the brightest column.
struct BarProfile {
  int runs = 0;
  int peak = 0;
};

BarProfile ProfileAcross(const DibImage& image, double downTo) {
  const int band = std::max(4, image.Height() / 16);
  const int top = static_cast<int>(image.Height() * downTo) - band / 2;
  BarProfile profile;
  bool inRun = false;
  for (int x = 0; x < image.Width(); ++x) {
    int sum = 0;
    for (int y = top; y < top + band; ++y)
      sum += image.PixelAddress(x, y)[1];
    const int level = sum / band;
    profile.peak = std::max(profile.peak, level);
    if (level > kBarSeenAbove && !inRun)
      ++profile.runs;
    inRun = level > kBarSeenAbove;
  }
  return profile;
}

// Below the middle both fields hold the bar, 96 pixels apart: a woven frame shows two runs at
// half brightness. Above it only the earlier field does: taking the later one shows none.
void ExpectEarlierFieldAlone(const DibImage& image) {
  const BarProfile lower = ProfileAcross(image, 0.75);
  EXPECT_EQ(1, lower.runs) << "runs of the bar across the lower rows (two: both fields show)";
  EXPECT_GT(lower.peak, kBarFullAbove) << "the bar's brightest column in the lower rows";
  const BarProfile upper = ProfileAcross(image, 0.25);
  EXPECT_EQ(1, upper.runs) << "runs of the bar across the upper rows (none: the later field)";
  EXPECT_GT(upper.peak, kBarFullAbove) << "the bar's brightest column in the upper rows";
}

}  // namespace

const std::vector<FidelityCase>& FidelityCases() {
  return kCases;
}

void DisplayFidelityTest::SetUp() {
  ASSERT_FALSE(TestMovieFolder().empty())
      << "PINDAREL_TEST_MOVIES names no folder: scripts/test.sh makes the movies and sets it";
  ASSERT_TRUE(bench_.preview.hwnd);
}

void DisplayFidelityTest::MakeSheet(const SourceMaker& make,
                                    const FidelityCase& row,
                                    int percent,
                                    SheetCanvas& sheet,
                                    std::string& engine) {
  MovieJob job;
  bench_.FillGridJob(job, MoviePath(row.movie), 1);
  job.layout.columns = kCellsAcross;
  job.layout.cellWidth = percent;
  job.layout.cellHeight = percent;
  std::unique_ptr<FrameSource> source = make();
  const WorkerRun run = bench_.Run(*source, job, sheet);
  if (auto* chooser = dynamic_cast<WatchedMovieSource*>(source.get()))
    engine = MovieSource::EngineName(chooser->engine);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0].text);
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ((WorkerEvent{WorkerEvent::Kind::kFinished, 1, 0}), run.events.back()) << "saved";
  DeleteFileA(bench_.output.PathOf("sheet.bmp").c_str());
}

void DisplayFidelityTest::ExpectShownAsAPlayerDoes(const SourceMaker& make,
                                                   const FidelityCase& row) {
  SCOPED_TRACE(row.movie);
  std::string engine;
  SheetCanvas whole;
  MakeSheet(make, row, kWholePercent, whole, engine);
  SCOPED_TRACE(engine.empty() ? "" : "read by " + engine);
  ASSERT_GT(whole.Image().Width(), 0);
  EXPECT_EQ(row.shown.cx * kCellsAcross, whole.Image().Width()) << "shown width, twice";
  EXPECT_EQ(row.shown.cy, whole.Image().Height()) << "shown height";
  for (int cell = 0; cell < kCellsAcross; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    DibImage image;
    ASSERT_TRUE(CellOf(whole.Image(), cell, image));
    if (row.patches)
      ExpectPatches(image, row);
    else
      ExpectEarlierFieldAlone(image);
  }
  if (row.patches)
    return;

  SCOPED_TRACE("quarter-size cells");
  SheetCanvas small;
  MakeSheet(make, row, kQuarterPercent, small, engine);
  ASSERT_GT(small.Image().Width(), 0);
  EXPECT_EQ(row.shown.cx * kQuarterPercent / 100 * kCellsAcross, small.Image().Width());
  EXPECT_EQ(row.shown.cy * kQuarterPercent / 100, small.Image().Height());
  for (int cell = 0; cell < kCellsAcross; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    DibImage image;
    ASSERT_TRUE(CellOf(small.Image(), cell, image));
    ExpectEarlierFieldAlone(image);
  }
}

bool DisplayFidelityTest::CellOf(const DibImage& sheet, int cell, DibImage& image) {
  const int width = sheet.Width() / kCellsAcross;
  if (!image.Create(width, sheet.Height(), 24, nullptr))
    return false;
  image.Paste(0, 0, sheet, cell * width, 0, width, sheet.Height());
  return true;
}
