#include "imaging/HdrToneMapper.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/Bgr.h"

namespace {

// Test pictures are built here from light levels with BT.2100's own formulas, the way an HDR
// master is made from an SDR grade (SDR levels through a 2.4 power, white at 203 nits).
constexpr double kWhiteNits = 203.0;
constexpr double kHlgDisplayNits = 1000.0;
constexpr double kKr = 0.2627;
constexpr double kKb = 0.0593;
constexpr double kKg = 1.0 - kKr - kKb;

// Linear BT.709 to linear BT.2020 (BT.2087).
constexpr double k709To2020[3][3] = {
    {0.627404, 0.329283, 0.043313},
    {0.069097, 0.919540, 0.011362},
    {0.016392, 0.088013, 0.895595},
};
// And back, to say where a BT.2020 colour lies against BT.709.
constexpr double k2020To709[3][3] = {
    {1.660491, -0.587641, -0.072850},
    {-0.124550, 1.132900, -0.008349},
    {-0.018151, -0.100579, 1.118730},
};

struct Rgb {
  double red, green, blue;
};

Rgb Times(const double (&m)[3][3], const Rgb& c) {
  return {m[0][0] * c.red + m[0][1] * c.green + m[0][2] * c.blue,
          m[1][0] * c.red + m[1][1] * c.green + m[1][2] * c.blue,
          m[2][0] * c.red + m[2][1] * c.green + m[2][2] * c.blue};
}

// BT.2020 display light in nits of an SDR colour shown with white at 203 nits.
Rgb SdrLight(int red, int green, int blue) {
  auto light = [](int level) { return kWhiteNits * std::pow(level / 255.0, 2.4); };
  return Times(k709To2020, {light(red), light(green), light(blue)});
}

double PqSignal(double nits) {
  const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
  const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
  const double power = std::pow(std::max(nits, 0.0) / 10000.0, m1);
  return std::pow((c1 + c2 * power) / (1.0 + c3 * power), m2);
}

double HlgSignal(double sceneLight) {
  const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  if (sceneLight <= 1.0 / 12.0)
    return std::sqrt(3.0 * sceneLight);
  return a * std::log(12.0 * sceneLight - b) + c;
}

double Luminance(const Rgb& c) {
  return kKr * c.red + kKg * c.green + kKb * c.blue;
}

Rgb PqSignals(const Rgb& nits) {
  return {PqSignal(nits.red), PqSignal(nits.green), PqSignal(nits.blue)};
}

// Display light back through HLG's OOTF for a 1000-nit display (system gamma 1.2 on each channel,
// as FFmpeg's zscale applies it), then the OETF.
Rgb HlgSignals(const Rgb& nits) {
  const auto scene = [](double light) {
    return light > 0.0 ? std::pow(light / kHlgDisplayNits, 1.0 / 1.2) : 0.0;
  };
  return {HlgSignal(scene(nits.red)), HlgSignal(scene(nits.green)), HlgSignal(scene(nits.blue))};
}

struct Code {
  int y, cb, cr;
};

struct Layout {
  int bitDepth;
  bool fullRange;
  int shiftX;
  int shiftY;
};
constexpr Layout k420Limited10 = {10, false, 1, 1};

// BT.2020 non-constant luminance Y'CbCr, quantised once.
Code Quantised(const Rgb& signal, const Layout& layout) {
  const double luma = kKr * signal.red + kKg * signal.green + kKb * signal.blue;
  const double cb = (signal.blue - luma) / (2.0 * (1.0 - kKb));
  const double cr = (signal.red - luma) / (2.0 * (1.0 - kKr));
  const double unit = std::ldexp(1.0, layout.bitDepth - 8);
  const double maxCode = std::ldexp(1.0, layout.bitDepth) - 1.0;
  auto code = [&](double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, maxCode)));
  };
  if (layout.fullRange) {
    const double centre = std::ldexp(1.0, layout.bitDepth - 1);
    return {code(luma * maxCode), code(centre + cb * maxCode), code(centre + cr * maxCode)};
  }
  return {code((16.0 + 219.0 * luma) * unit), code((128.0 + 224.0 * cb) * unit),
          code((128.0 + 224.0 * cr) * unit)};
}

// Planes in memory of their own, rows padded as decoders pad them.
class Picture {
 public:
  Picture(int width, int height, const Layout& layout)
      : width_(width),
        height_(height),
        layout_(layout),
        sampleBytes_(layout.bitDepth > 8 ? 2 : 1),
        chromaWidth_((width + (1 << layout.shiftX) - 1) >> layout.shiftX),
        chromaHeight_((height + (1 << layout.shiftY) - 1) >> layout.shiftY),
        lumaPitch_(width * sampleBytes_ + 32),
        chromaPitch_(chromaWidth_ * sampleBytes_ + 32),
        luma_(static_cast<size_t>(lumaPitch_) * height),
        cb_(static_cast<size_t>(chromaPitch_) * chromaHeight_),
        cr_(static_cast<size_t>(chromaPitch_) * chromaHeight_) {}

  int ChromaWidth() const { return chromaWidth_; }
  int ChromaHeight() const { return chromaHeight_; }

  void SetLuma(int x, int y, int value) { Put(luma_, lumaPitch_, x, y, value); }
  void SetChroma(int x, int y, int cb, int cr) {
    Put(cb_, chromaPitch_, x, y, cb);
    Put(cr_, chromaPitch_, x, y, cr);
  }
  // The luma of the block's pixels and every chroma sample whose first pixel lies in it.
  void Fill(int left, int top, int width, int height, const Code& code) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        SetLuma(x, y, code.y);
        if (x % (1 << layout_.shiftX) == 0 && y % (1 << layout_.shiftY) == 0)
          SetChroma(x >> layout_.shiftX, y >> layout_.shiftY, code.cb, code.cr);
      }
    }
  }

  YuvPlanes View() const {
    YuvPlanes planes = {{luma_.data(), cb_.data(), cr_.data()},
                        {lumaPitch_, chromaPitch_, chromaPitch_},
                        width_,
                        height_,
                        layout_.bitDepth,
                        layout_.shiftX,
                        layout_.shiftY};
    return planes;
  }

 private:
  void Put(std::vector<uint8_t>& plane, int pitch, int x, int y, int value) {
    uint8_t* at = &plane[static_cast<size_t>(pitch) * y + static_cast<size_t>(x) * sampleBytes_];
    at[0] = static_cast<uint8_t>(value);
    if (sampleBytes_ == 2)
      at[1] = static_cast<uint8_t>(value >> 8);
  }

  int width_;
  int height_;
  Layout layout_;
  int sampleBytes_;
  int chromaWidth_;
  int chromaHeight_;
  int lumaPitch_;
  int chromaPitch_;
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> cb_;
  std::vector<uint8_t> cr_;
};

std::string Text(const Bgr& c) {
  return "BGR " + std::to_string(c.blue) + "," + std::to_string(c.green) + "," +
         std::to_string(c.red);
}

// Patches of 8 x 8 pixels side by side; each is read at its middle, where no chroma of a
// neighbour reaches.
constexpr int kPatch = 8;

std::vector<Bgr> ConvertPatches(const HdrToneMapper& mapper,
                                const std::vector<Code>& codes,
                                const Layout& layout = k420Limited10) {
  Picture picture(kPatch * static_cast<int>(codes.size()), kPatch, layout);
  for (size_t n = 0; n < codes.size(); ++n)
    picture.Fill(kPatch * static_cast<int>(n), 0, kPatch, kPatch, codes[n]);
  DibImage image;
  std::vector<Bgr> result;
  if (!image.Create(kPatch * static_cast<int>(codes.size()), kPatch, 32, nullptr) ||
      !mapper.Convert(picture.View(), image)) {
    ADD_FAILURE() << "conversion failed";
    return result;
  }
  for (size_t n = 0; n < codes.size(); ++n)
    result.push_back(PixelAt(image, kPatch * static_cast<int>(n) + kPatch / 2, kPatch / 2));
  return result;
}

Bgr ConvertOne(const HdrToneMapper& mapper, const Code& code) {
  const std::vector<Bgr> result = ConvertPatches(mapper, {code});
  return result.empty() ? Bgr{-1, -1, -1} : result[0];
}

double LinearLevel(int level) {
  return std::pow(level / 255.0, 2.4);
}

struct Levels {
  int red, green, blue;
};

// An SDR grade and the levels it should come back as, each channel within `tolerance`.
struct SdrCase {
  const char* name;
  Levels in;
  Levels out;
  int tolerance;
};

// Below the roll-off (95% of the SDR signal) an SDR grade comes back as it went in, within the
// rounding of 10-bit codes: none for greys, up to 2 levels where the matrices weigh it up.
// Reference white is at the top of the roll-off, 98% of the signal.
const SdrCase kSdrCases[] = {
    {"black", {0, 0, 0}, {0, 0, 0}, 0},
    {"near black", {12, 12, 12}, {12, 12, 12}, 1},
    {"dark grey", {40, 40, 40}, {40, 40, 40}, 1},
    {"mid grey", {128, 128, 128}, {128, 128, 128}, 1},
    {"light grey", {230, 230, 230}, {230, 230, 230}, 1},
    {"skin", {224, 172, 140}, {224, 172, 140}, 2},
    {"sky", {90, 150, 220}, {90, 150, 220}, 2},
    {"dark red", {120, 30, 20}, {120, 30, 20}, 2},
    {"olive", {100, 110, 40}, {100, 110, 40}, 2},
    {"reference white", {255, 255, 255}, {250, 250, 250}, 5},
};

void ExpectSdrGradeKept(HdrTransfer transfer) {
  HdrToneMapper mapper;
  mapper.SetUp(transfer, false, 1000.0);
  std::vector<Code> codes;
  for (const SdrCase& row : kSdrCases) {
    const Rgb nits = SdrLight(row.in.red, row.in.green, row.in.blue);
    codes.push_back(Quantised(transfer == HdrTransfer::kPq ? PqSignals(nits) : HlgSignals(nits),
                              k420Limited10));
  }
  const std::vector<Bgr> result = ConvertPatches(mapper, codes);
  ASSERT_EQ(codes.size(), result.size());
  for (size_t n = 0; n < result.size(); ++n) {
    const SdrCase& row = kSdrCases[n];
    SCOPED_TRACE(std::string(row.name) + ": " + Text(result[n]));
    EXPECT_NEAR(row.out.red, result[n].red, row.tolerance);
    EXPECT_NEAR(row.out.green, result[n].green, row.tolerance);
    EXPECT_NEAR(row.out.blue, result[n].blue, row.tolerance);
  }
}

TEST(HdrToneMapperTest, PqSdrGradeComesBackAndReferenceWhiteIsWhite) {
  ExpectSdrGradeKept(HdrTransfer::kPq);
}

TEST(HdrToneMapperTest, HlgSdrGradeComesBackAndReferenceWhiteIsWhite) {
  ExpectSdrGradeKept(HdrTransfer::kHlg);
}

// BT.2408: HLG's 75% signal is reference white, and HLG's 100% the display's 1000-nit peak.
TEST(HdrToneMapperTest, HlgSignalLevelsOfBt2408) {
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kHlg, false, 1000.0);
  const Layout layout = k420Limited10;
  const std::vector<Bgr> result = ConvertPatches(
      mapper, {Quantised({0.75, 0.75, 0.75}, layout), Quantised({1.0, 1.0, 1.0}, layout),
               Quantised({0.0, 0.0, 0.0}, layout)});
  ASSERT_EQ(3u, result.size());
  EXPECT_NEAR(250, result[0].green, 5) << Text(result[0]);
  EXPECT_EQ(255, result[1].green) << Text(result[1]);
  EXPECT_EQ(0, result[2].green) << Text(result[2]);
}

// Greys above reference white roll off towards SDR white and reach it at the movie's peak. SDR
// has only the top few levels for them, so what lies far apart in light lies a level apart here.
TEST(HdrToneMapperTest, HighlightsRollOffUpToTheMoviesPeak) {
  const double levels[] = {203, 300, 1000, 2000, 4000};
  for (double peak : {1000.0, 4000.0}) {
    SCOPED_TRACE("peak " + std::to_string(peak));
    HdrToneMapper mapper;
    mapper.SetUp(HdrTransfer::kPq, false, peak);
    std::vector<Code> codes;
    for (double nits : levels)
      codes.push_back(Quantised(PqSignals({nits, nits, nits}), k420Limited10));
    const std::vector<Bgr> result = ConvertPatches(mapper, codes);
    ASSERT_EQ(codes.size(), result.size());
    for (size_t n = 0; n < result.size(); ++n) {
      SCOPED_TRACE(std::to_string(levels[n]) + " nits: " + Text(result[n]));
      EXPECT_TRUE(result[n].red == result[n].green && result[n].green == result[n].blue);
      if (n > 0) {
        EXPECT_GE(result[n].green, result[n - 1].green);
      }
    }
    EXPECT_LT(result[0].green, result[1].green) << "300 nits no brighter than 203";
    EXPECT_LT(result[1].green, result[2].green) << "1000 nits no brighter than 300";
    EXPECT_EQ(255, result[peak == 1000.0 ? 2 : 4].green) << "the peak is not white";
  }
}

// A metadata peak at or below reference white leaves nothing to roll off.
TEST(HdrToneMapperTest, PeakBelowReferenceWhiteKeepsTheLevels) {
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kPq, false, 200.0);
  const Bgr grey = ConvertOne(mapper, Quantised(PqSignals(SdrLight(245, 245, 245)), k420Limited10));
  EXPECT_NEAR(245, grey.green, 1) << Text(grey);
}

// Hue as seen in linear light: desaturating towards the luminance keeps the ratio of the
// channels' differences, which clipping a channel or tone-mapping each channel on its own
// changes.
double HueRatio(double highest, double middle, double lowest) {
  return (middle - lowest) / (highest - lowest);
}

struct HueCase {
  const char* name;
  Rgb nits;  // BT.2020 display light
  double peak;
};

TEST(HdrToneMapperTest, HighlightsAndColoursOutsideBt709KeepTheirHue) {
  const HueCase cases[] = {
      {"1000-nit orange", {1000, 500, 100}, 1000},
      {"4000-nit pale blue", {1500, 3000, 4000}, 4000},
      {"800-nit yellow", {800, 700, 30}, 1000},
      {"BT.2020 green", {20, 160, 20}, 1000},
      {"BT.2020 red", {120, 4, 2}, 1000},
      {"BT.2020 blue", {2, 10, 150}, 1000},
      {"bright BT.2020 cyan", {10, 600, 700}, 1000},
  };
  for (const HueCase& row : cases) {
    HdrToneMapper mapper;
    mapper.SetUp(HdrTransfer::kPq, false, row.peak);
    const Bgr out = ConvertOne(mapper, Quantised(PqSignals(row.nits), k420Limited10));
    SCOPED_TRACE(std::string(row.name) + ": " + Text(out));
    const Rgb source = Times(k2020To709, row.nits);
    const double in[3] = {source.red, source.green, source.blue};
    const int levels[3] = {out.red, out.green, out.blue};
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return in[a] > in[b]; });
    EXPECT_GT(levels[order[0]], levels[order[1]]);
    EXPECT_GT(levels[order[1]], levels[order[2]]);
    const double wanted = HueRatio(in[order[0]], in[order[1]], in[order[2]]);
    const double got = HueRatio(LinearLevel(levels[order[0]]), LinearLevel(levels[order[1]]),
                                LinearLevel(levels[order[2]]));
    EXPECT_NEAR(wanted, got, 0.02);
  }
}

// BT.709's own primaries lie on the edge of its gamut; the soft knee of the gamut squeeze lifts
// their empty channels a little, as it must to leave room for colours beyond the edge. With what
// 10-bit PQ codes lift already (up to 26 levels for green), an empty channel stays within 40.
TEST(HdrToneMapperTest, Bt709PrimariesStaySaturated) {
  struct PrimaryCase {
    int red, green, blue;
  };
  const PrimaryCase cases[] = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {191, 0, 0}, {0, 191, 0}, {0, 0, 191}, {191, 191, 0},
  };
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kPq, false, 1000.0);
  std::vector<Code> codes;
  for (const PrimaryCase& row : cases)
    codes.push_back(Quantised(PqSignals(SdrLight(row.red, row.green, row.blue)), k420Limited10));
  const std::vector<Bgr> result = ConvertPatches(mapper, codes);
  ASSERT_EQ(codes.size(), result.size());
  for (size_t n = 0; n < result.size(); ++n) {
    const PrimaryCase& row = cases[n];
    SCOPED_TRACE(std::to_string(row.red) + "," + std::to_string(row.green) + "," +
                 std::to_string(row.blue) + " -> " + Text(result[n]));
    const int in[3] = {row.red, row.green, row.blue};
    const int out[3] = {result[n].red, result[n].green, result[n].blue};
    for (int c = 0; c < 3; ++c) {
      if (in[c])
        EXPECT_NEAR(in[c], out[c], 3);
      else
        EXPECT_LE(out[c], 40);
    }
  }
}

// Every 10-bit code of a grey ramp: the SDR levels never fall back, run from black to white,
// and the ramp's codes stay apart (rounding to 8 bits before the curves would merge them by
// twos and fours).
TEST(HdrToneMapperTest, GreyRampRisesWithoutInversions) {
  struct RampCase {
    HdrTransfer transfer;
    double peak;
    size_t minimumLevels;
  };
  const RampCase cases[] = {
      {HdrTransfer::kPq, 1000.0, 220},
      {HdrTransfer::kPq, 10000.0, 220},
      {HdrTransfer::kHlg, 1000.0, 220},
  };
  constexpr int kCodes = 1024;
  Picture picture(kCodes, 2, k420Limited10);
  for (int x = 0; x < kCodes; ++x) {
    picture.SetLuma(x, 0, x);
    picture.SetLuma(x, 1, x);
  }
  for (int x = 0; x < picture.ChromaWidth(); ++x)
    picture.SetChroma(x, 0, 512, 512);
  for (const RampCase& row : cases) {
    SCOPED_TRACE(std::string(row.transfer == HdrTransfer::kPq ? "PQ" : "HLG") + " peak " +
                 std::to_string(row.peak));
    HdrToneMapper mapper;
    mapper.SetUp(row.transfer, false, row.peak);
    DibImage image;
    ASSERT_EQ(1, image.Create(kCodes, 2, 32, nullptr));
    ASSERT_EQ(1, mapper.Convert(picture.View(), image));
    std::set<int> levels;
    for (int x = 0; x < kCodes; ++x) {
      const Bgr pixel = PixelAt(image, x, 1);
      ASSERT_TRUE(pixel.red == pixel.green && pixel.green == pixel.blue)
          << "code " << x << ": " << Text(pixel);
      if (x > 0) {
        ASSERT_GE(pixel.green, PixelAt(image, x - 1, 1).green) << "code " << x;
      }
      levels.insert(pixel.green);
    }
    EXPECT_EQ(0, PixelAt(image, 64, 1).green);
    EXPECT_EQ(255, PixelAt(image, 940, 1).green);
    EXPECT_GE(levels.size(), row.minimumLevels);
  }
}

// The same SDR grade in every layout the decoders give: bit depths, ranges and subsamplings.
// Coarser codes move the levels more: 8-bit PQ by up to 5 levels, 12 bits and more by 1.
TEST(HdrToneMapperTest, EveryLayoutGivesTheSdrGrade) {
  const Levels grades[] = {{128, 128, 128}, {224, 172, 140}, {90, 150, 220}, {40, 40, 40}};
  struct LayoutCase {
    Layout layout;
    int tolerance;
  };
  const LayoutCase cases[] = {
      {{10, true, 1, 1}, 2}, {{10, false, 1, 0}, 2}, {{10, false, 0, 0}, 2}, {{12, false, 1, 1}, 1},
      {{16, true, 0, 0}, 1}, {{8, false, 1, 1}, 6},  {{8, true, 0, 0}, 6},
  };
  HdrToneMapper limited;
  limited.SetUp(HdrTransfer::kPq, false, 1000.0);
  HdrToneMapper full;
  full.SetUp(HdrTransfer::kPq, true, 1000.0);
  for (const LayoutCase& row : cases) {
    const Layout& layout = row.layout;
    SCOPED_TRACE(std::to_string(layout.bitDepth) + " bits " +
                 (layout.fullRange ? "full" : "limited") + " shifts " +
                 std::to_string(layout.shiftX) + std::to_string(layout.shiftY));
    std::vector<Code> codes;
    for (const Levels& grade : grades)
      codes.push_back(Quantised(PqSignals(SdrLight(grade.red, grade.green, grade.blue)), layout));
    const std::vector<Bgr> result =
        ConvertPatches(layout.fullRange ? full : limited, codes, layout);
    ASSERT_EQ(codes.size(), result.size());
    for (size_t n = 0; n < result.size(); ++n) {
      SCOPED_TRACE(Text(result[n]));
      EXPECT_NEAR(grades[n].red, result[n].red, row.tolerance);
      EXPECT_NEAR(grades[n].green, result[n].green, row.tolerance);
      EXPECT_NEAR(grades[n].blue, result[n].blue, row.tolerance);
    }
  }
}

// Across a step in chroma, each pixel gets the two nearest chroma samples mixed by distance
// from where the siting puts them: exactly the picture of the mixed value.
TEST(HdrToneMapperTest, ChromaIsInterpolatedWhereItsSitingPutsIt) {
  struct SitingCase {
    ChromaSiting siting;
    bool vertical;
    int positions[4];   // luma columns or rows around the step
    int quarterOfB[4];  // how much of the second chroma value each gets
  };
  // Chroma samples 0-3 hold A, from 4 (across) or 2 (down) on B.
  const SitingCase cases[] = {
      {ChromaSiting::kLeft, false, {6, 7, 8, 9}, {0, 2, 4, 4}},
      {ChromaSiting::kTopLeft, false, {6, 7, 8, 9}, {0, 2, 4, 4}},
      {ChromaSiting::kCenter, false, {6, 7, 8, 9}, {0, 1, 3, 4}},
      {ChromaSiting::kLeft, true, {2, 3, 4, 5}, {0, 1, 3, 4}},
      {ChromaSiting::kCenter, true, {2, 3, 4, 5}, {0, 1, 3, 4}},
      {ChromaSiting::kTopLeft, true, {2, 3, 4, 5}, {0, 2, 4, 4}},
  };
  constexpr int kLuma = 300;
  constexpr int kCrA = 512;
  constexpr int kCrB = 632;
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kPq, false, 1000.0);
  Bgr mixed[5];
  for (int quarter = 0; quarter <= 4; ++quarter)
    mixed[quarter] = ConvertOne(mapper, {kLuma, 512, kCrA + (kCrB - kCrA) * quarter / 4});
  ASSERT_NE(mixed[0].red, mixed[1].red);
  ASSERT_NE(mixed[3].red, mixed[4].red);

  for (const SitingCase& row : cases) {
    SCOPED_TRACE(std::string(row.vertical ? "down" : "across") + " siting " +
                 std::to_string(static_cast<int>(row.siting)));
    Picture picture(16, 8, k420Limited10);
    picture.Fill(0, 0, 16, 8, {kLuma, 512, kCrA});
    for (int y = 0; y < picture.ChromaHeight(); ++y) {
      for (int x = 0; x < picture.ChromaWidth(); ++x) {
        if (row.vertical ? y >= 2 : x >= 4)
          picture.SetChroma(x, y, 512, kCrB);
      }
    }
    YuvPlanes planes = picture.View();
    planes.siting = row.siting;
    DibImage image;
    ASSERT_EQ(1, image.Create(16, 8, 32, nullptr));
    ASSERT_EQ(1, mapper.Convert(planes, image));
    for (int n = 0; n < 4; ++n) {
      const int at = row.positions[n];
      const Bgr got = row.vertical ? PixelAt(image, 5, at) : PixelAt(image, at, 3);
      const Bgr& want = mixed[row.quarterOfB[n]];
      EXPECT_EQ(want.red, got.red) << "at " << at << ": " << Text(got);
      EXPECT_EQ(want.green, got.green) << "at " << at << ": " << Text(got);
    }
  }
}

// A pitch of two rows hands one field of an interlaced picture: each field comes out whole.
TEST(HdrToneMapperTest, FieldOfAnInterlacedPictureByItsPitch) {
  const Code top = Quantised(PqSignals(SdrLight(200, 60, 40)), k420Limited10);
  const Code bottom = Quantised(PqSignals(SdrLight(40, 90, 200)), k420Limited10);
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kPq, false, 1000.0);
  const Bgr topAlone = ConvertOne(mapper, top);
  const Bgr bottomAlone = ConvertOne(mapper, bottom);

  // Luma rows and 4:2:0 chroma rows alternate between the fields.
  Picture frame(8, 16, k420Limited10);
  for (int y = 0; y < 16; ++y) {
    const Code& code = y % 2 ? bottom : top;
    for (int x = 0; x < 8; ++x)
      frame.SetLuma(x, y, code.y);
  }
  for (int y = 0; y < frame.ChromaHeight(); ++y) {
    const Code& code = y % 2 ? bottom : top;
    for (int x = 0; x < frame.ChromaWidth(); ++x)
      frame.SetChroma(x, y, code.cb, code.cr);
  }
  for (int field = 0; field < 2; ++field) {
    YuvPlanes planes = frame.View();
    for (int p = 0; p < 3; ++p) {
      planes.plane[p] += planes.pitch[p] * field;
      planes.pitch[p] *= 2;
    }
    planes.height = 8;
    DibImage image;
    ASSERT_EQ(1, image.Create(8, 8, 32, nullptr));
    ASSERT_EQ(1, mapper.Convert(planes, image));
    const Bgr& want = field ? bottomAlone : topAlone;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const Bgr got = PixelAt(image, x, y);
        ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
            << "field " << field << " at " << x << "," << y << ": " << Text(got) << " for "
            << Text(want);
      }
    }
  }
}

// Fourth byte and orientation: rows are stored bottom-up, so the planes' top row must land in
// the image's top row.
TEST(HdrToneMapperTest, TopRowLandsOnTopWithAnOpaqueFourthByte) {
  const Code white = Quantised(PqSignals({203, 203, 203}), k420Limited10);
  const Code black = Quantised(PqSignals({0, 0, 0}), k420Limited10);
  Picture picture(6, 4, k420Limited10);
  picture.Fill(0, 0, 6, 2, white);
  picture.Fill(0, 2, 6, 2, black);
  HdrToneMapper mapper;
  mapper.SetUp(HdrTransfer::kPq, false, 1000.0);
  DibImage image;
  ASSERT_EQ(1, image.Create(6, 4, 32, nullptr));
  ASSERT_EQ(1, mapper.Convert(picture.View(), image));
  EXPECT_GT(PixelAt(image, 2, 0).green, 240);
  EXPECT_EQ(0, PixelAt(image, 2, 3).green);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(255, image.PixelAddress(x, y)[3]) << x << "," << y;
  }
}

TEST(HdrToneMapperTest, RefusesWhatItCannotConvertAndWritesNothing) {
  Picture picture(8, 4, k420Limited10);
  HdrToneMapper ready;
  ready.SetUp(HdrTransfer::kPq, false, 1000.0);
  const HdrToneMapper notSetUp;
  struct RefusalCase {
    const char* name;
    int width, height, bitCount;
    const HdrToneMapper* mapper;
    void (*spoil)(YuvPlanes&);
  };
  const RefusalCase cases[] = {
      {"24-bit image", 8, 4, 24, &ready, nullptr},
      {"narrower image", 7, 4, 32, &ready, nullptr},
      {"taller image", 8, 5, 32, &ready, nullptr},
      {"not set up", 8, 4, 32, &notSetUp, nullptr},
      {"7-bit samples", 8, 4, 32, &ready, [](YuvPlanes& p) { p.bitDepth = 7; }},
      {"17-bit samples", 8, 4, 32, &ready, [](YuvPlanes& p) { p.bitDepth = 17; }},
      {"4:1:0 chroma", 8, 4, 32, &ready, [](YuvPlanes& p) { p.chromaShiftX = 2; }},
      {"no Cr plane", 8, 4, 32, &ready, [](YuvPlanes& p) { p.plane[2] = nullptr; }},
  };
  for (const RefusalCase& row : cases) {
    SCOPED_TRACE(row.name);
    YuvPlanes planes = picture.View();
    if (row.spoil)
      row.spoil(planes);
    DibImage image;
    ASSERT_EQ(1, image.Create(row.width, row.height, row.bitCount, nullptr));
    const size_t bytes = static_cast<size_t>(image.Stride()) * row.height;
    std::memset(image.Bits(), 0xEE, bytes);
    EXPECT_EQ(0, row.mapper->Convert(planes, image));
    EXPECT_EQ(std::string(bytes, '\xEE'),
              std::string(reinterpret_cast<const char*>(image.Bits()), bytes))
        << "written although refused";
  }
  DibImage empty;
  EXPECT_EQ(0, ready.Convert(picture.View(), empty));
}

}  // namespace
