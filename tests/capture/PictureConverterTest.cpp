#include "capture/PictureConverter.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "tests/common/Bgr.h"

// Pictures are made in memory as a decoder hands them over (av_frame_get_buffer), then put
// through the real swscale, deinterlacer and orientation code.
namespace {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Picture = std::unique_ptr<AVFrame, FrameFree>;

Picture MakePicture(AVPixelFormat format, int width, int height) {
  Picture picture(av_frame_alloc());
  if (!picture)
    return picture;
  picture->format = format;
  picture->width = width;
  picture->height = height;
  if (av_frame_get_buffer(picture.get(), 0) < 0)
    picture.reset();
  return picture;
}

struct Yuv {
  int y;
  int cb;
  int cr;
};

// Sets the sample of each plane of an 8-bit planar Y'CbCr picture (alpha, when there is a fourth
// plane, to `alpha`) for every pixel for which `where(x, y)` holds, in picture coordinates.
template <typename Where>
void Paint(AVFrame* picture, const Yuv& colour, int alpha, Where where) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
  const int values[4] = {colour.y, colour.cb, colour.cr, alpha};
  for (int plane = 0; plane < desc->nb_components && plane < 4; ++plane) {
    const int shiftX = (plane == 1 || plane == 2) ? desc->log2_chroma_w : 0;
    const int shiftY = (plane == 1 || plane == 2) ? desc->log2_chroma_h : 0;
    const int width = AV_CEIL_RSHIFT(picture->width, shiftX);
    const int height = AV_CEIL_RSHIFT(picture->height, shiftY);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (where(x << shiftX, y << shiftY))
          picture->data[plane][y * picture->linesize[plane] + x] =
              static_cast<uint8_t>(values[plane]);
      }
    }
  }
}

void Fill(AVFrame* picture, const Yuv& colour, int alpha = 255) {
  Paint(picture, colour, alpha, [](int, int) { return true; });
}

DisplayFacts FactsFor(int width, int height) {
  DisplayFacts facts;
  facts.stored = {width, height};
  return facts;
}

// Every pixel of `frame` within `tolerance` of `expected`, reported at the first that is not.
void ExpectAll(const DibImage& frame, const Bgr& expected, int tolerance) {
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const Bgr got = PixelAt(frame, x, y);
      if (std::abs(got.blue - expected.blue) > tolerance ||
          std::abs(got.green - expected.green) > tolerance ||
          std::abs(got.red - expected.red) > tolerance) {
        ADD_FAILURE() << "at " << x << ", " << y << ": " << Describe(got) << ", not "
                      << Describe(expected);
        return;
      }
    }
  }
}

// The colour a player shows for `yuv`, from the matrix's own luma weights (Kr, Kb).
Bgr Expected(const Yuv& yuv, double kr, double kb, bool fullRange) {
  const double luma = fullRange ? yuv.y : (yuv.y - 16) * 255.0 / 219.0;
  const double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
  const double pb = (yuv.cb - 128) * chromaScale;
  const double pr = (yuv.cr - 128) * chromaScale;
  const double kg = 1 - kr - kb;
  const double red = luma + 2 * (1 - kr) * pr;
  const double blue = luma + 2 * (1 - kb) * pb;
  const double green = luma - (2 * kb * (1 - kb) / kg) * pb - (2 * kr * (1 - kr) / kg) * pr;
  auto clamp = [](double value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value + 0.5);
  };
  return {clamp(blue), clamp(green), clamp(red)};
}

constexpr double kBt601[] = {0.299, 0.114};
constexpr double kBt709[] = {0.2126, 0.0722};
constexpr double kBt2020[] = {0.2627, 0.0593};
// A colour well inside the gamut whose red and green differ by several steps between the matrices.
constexpr Yuv kColour = {100, 150, 170};
constexpr int kColourTolerance = 2;

struct RangeCase {
  const char* label;
  AVPixelFormat format;
  ColourMatrix matrix;
  ColourRange range;
  SIZE size;
  const double* weights;
  bool fullRange;
};

// The stream's matrix and range, a full-range ("J") format taken as full range whatever the
// stream says, and a matrix left unsaid taken from the picture's size.
const RangeCase kRangeCases[] = {
    {"BT.601 limited",
     AV_PIX_FMT_YUV420P,
     ColourMatrix::kBt601,
     ColourRange::kLimited,
     {16, 8},
     kBt601,
     false},
    {"BT.709 limited",
     AV_PIX_FMT_YUV420P,
     ColourMatrix::kBt709,
     ColourRange::kLimited,
     {16, 8},
     kBt709,
     false},
    {"BT.2020 limited",
     AV_PIX_FMT_YUV420P,
     ColourMatrix::kBt2020,
     ColourRange::kLimited,
     {16, 8},
     kBt2020,
     false},
    {"BT.709 full",
     AV_PIX_FMT_YUV444P,
     ColourMatrix::kBt709,
     ColourRange::kFull,
     {16, 8},
     kBt709,
     true},
    {"J format, range unsaid",
     AV_PIX_FMT_YUVJ420P,
     ColourMatrix::kBt601,
     ColourRange::kUnspecified,
     {16, 8},
     kBt601,
     true},
    {"J 4:2:2, range unsaid",
     AV_PIX_FMT_YUVJ422P,
     ColourMatrix::kBt709,
     ColourRange::kUnspecified,
     {16, 8},
     kBt709,
     true},
    {"matrix unsaid, SD",
     AV_PIX_FMT_YUV420P,
     ColourMatrix::kUnspecified,
     ColourRange::kLimited,
     {720, 576},
     kBt601,
     false},
    {"matrix unsaid, HD",
     AV_PIX_FMT_YUV420P,
     ColourMatrix::kUnspecified,
     ColourRange::kLimited,
     {1280, 720},
     kBt709,
     false},
};

TEST(PictureConverterTest, ConvertsWithTheStreamsMatrixAndRange) {
  for (const RangeCase& row : kRangeCases) {
    SCOPED_TRACE(row.label);
    Picture picture = MakePicture(row.format, row.size.cx, row.size.cy);
    ASSERT_TRUE(picture);
    Fill(picture.get(), kColour);
    DisplayFacts facts = FactsFor(row.size.cx, row.size.cy);
    facts.matrix = row.matrix;
    facts.range = row.range;
    PictureConverter converter;
    converter.SetUp(facts, PictureConverter::Way::kLibrary);
    DibImage frame;
    ASSERT_TRUE(converter.Convert(picture.get(), frame));
    EXPECT_EQ(row.size.cx, frame.Width());
    EXPECT_EQ(row.size.cy, frame.Height());
    EXPECT_EQ(4, frame.BytesPerPixel());
    ExpectAll(frame, Expected(kColour, row.weights[0], row.weights[1], row.fullRange),
              kColourTolerance);
  }
}

// One converter, its scaler kept from picture to picture, still gives each picture its colours:
// a full-range format after a limited one of the same size and the other way round.
TEST(PictureConverterTest, AKeptScalerFollowsTheFormatsRange) {
  DisplayFacts facts = FactsFor(16, 8);
  facts.matrix = ColourMatrix::kBt601;
  PictureConverter converter;
  converter.SetUp(facts, PictureConverter::Way::kLibrary);
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P,
                                   AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV420P};
  DibImage frame;
  for (AVPixelFormat format : formats) {
    SCOPED_TRACE(av_get_pix_fmt_name(format));
    Picture picture = MakePicture(format, 16, 8);
    ASSERT_TRUE(picture);
    Fill(picture.get(), kColour);
    ASSERT_TRUE(converter.Convert(picture.get(), frame));
    const bool fullRange = format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ444P;
    ExpectAll(frame, Expected(kColour, kBt601[0], kBt601[1], fullRange),
              kColourTolerance);
  }
}

struct AlphaCase {
  const char* label;
  int alpha;
};

// A picture with alpha shows over black: each colour times its alpha, and nothing of the alpha
// is left in the frame's fourth byte.
TEST(PictureConverterTest, PicturesWithAlphaShowOverBlack) {
  const Yuv grey = {200, 128, 128};  // 215 in every colour, limited range
  const AlphaCase cases[] = {{"opaque", 255}, {"half", 128}, {"a quarter", 64}, {"clear", 0}};
  const Bgr opaque = Expected(grey, kBt601[0], kBt601[1], false);
  for (const AlphaCase& row : cases) {
    SCOPED_TRACE(row.label);
    Picture picture = MakePicture(AV_PIX_FMT_YUVA420P, 16, 8);
    ASSERT_TRUE(picture);
    Fill(picture.get(), grey, row.alpha);
    PictureConverter converter;
    converter.SetUp(FactsFor(16, 8), PictureConverter::Way::kLibrary);
    DibImage frame;
    ASSERT_TRUE(converter.Convert(picture.get(), frame));
    const int shown = (opaque.red * row.alpha + 127) / 255;
    ExpectAll(frame, {shown, shown, shown}, kColourTolerance);
    EXPECT_EQ(0xFF, frame.PixelAddress(3, 3)[3]);
  }
}

// Old codecs leave a palette's alpha unset (0): their pictures keep their colours.
TEST(PictureConverterTest, PalettePicturesKeepTheirColoursWhateverTheirAlpha) {
  Picture picture = MakePicture(AV_PIX_FMT_PAL8, 16, 8);
  ASSERT_TRUE(picture);
  std::memset(picture->data[0], 1, static_cast<size_t>(picture->linesize[0]) * 8);
  uint32_t* palette = reinterpret_cast<uint32_t*>(picture->data[1]);
  palette[1] = 0x00C86432;  // alpha 0, red 200, green 100, blue 50
  PictureConverter converter;
  converter.SetUp(FactsFor(16, 8), PictureConverter::Way::kLibrary);
  DibImage frame;
  ASSERT_TRUE(converter.Convert(picture.get(), frame));
  ExpectAll(frame, {50, 100, 200}, 1);
}

constexpr int kFieldWidth = 16;
constexpr int kFieldHeight = 16;
constexpr Yuv kTopFieldColour = {200, 128, 128};
constexpr Yuv kBottomFieldColour = {40, 128, 128};

struct FieldCase {
  const char* label;
  AVPixelFormat format;
  bool topFirst;
  bool turned;  // a quarter turn: the cell's width runs along the picture's lines
  SIZE drawn;
  int height;  // of the frame, before any turn
  const Yuv* shown;
};

// Lines of two fields that differ everywhere, as in motion. Only the field shown first may show:
// alone (half the lines) when the cell is no taller than half the picture and the picture's
// planes can be read a field at a time, else deinterlaced at full height.
const FieldCase kFieldCases[] = {
    {"top first, small cell", AV_PIX_FMT_YUV420P, true, false, {16, 8}, 8, &kTopFieldColour},
    {"bottom first, small cell", AV_PIX_FMT_YUV420P, false, false, {16, 8}, 8, &kBottomFieldColour},
    {"top first, tall cell", AV_PIX_FMT_YUV420P, true, false, {16, 9}, 16, &kTopFieldColour},
    {"bottom first, tall cell", AV_PIX_FMT_YUV420P, false, false, {16, 9}, 16, &kBottomFieldColour},
    {"no cell planned", AV_PIX_FMT_YUV420P, true, false, {0, 0}, 16, &kTopFieldColour},
    {"turned, narrow cell", AV_PIX_FMT_YUV420P, false, true, {8, 16}, 8, &kBottomFieldColour},
    {"turned, wide cell", AV_PIX_FMT_YUV420P, false, true, {9, 4}, 16, &kBottomFieldColour},
    {"NV12 (chroma interleaved)", AV_PIX_FMT_NV12, false, false, {16, 8}, 16, &kBottomFieldColour},
};

TEST(PictureConverterTest, InterlacedPicturesShowTheirFirstFieldAloneWhereItIsEnough) {
  for (const FieldCase& row : kFieldCases) {
    SCOPED_TRACE(row.label);
    Picture picture = MakePicture(row.format, kFieldWidth, kFieldHeight);
    ASSERT_TRUE(picture);
    if (row.format == AV_PIX_FMT_NV12) {
      for (int y = 0; y < kFieldHeight; ++y)
        std::memset(picture->data[0] + y * picture->linesize[0],
                    (y % 2 == 0 ? kTopFieldColour : kBottomFieldColour).y, kFieldWidth);
      for (int y = 0; y < kFieldHeight / 2; ++y)
        std::memset(picture->data[1] + y * picture->linesize[1], 128, kFieldWidth);
    } else {
      Fill(picture.get(), kTopFieldColour);
      Paint(picture.get(), kBottomFieldColour, 255, [](int, int y) { return y % 2 == 1; });
    }
    picture->interlaced_frame = 1;
    picture->top_field_first = row.topFirst ? 1 : 0;
    DisplayFacts facts = FactsFor(kFieldWidth, kFieldHeight);
    facts.fieldOrder = row.topFirst ? FieldOrder::kTopFirst : FieldOrder::kBottomFirst;
    if (row.turned)
      facts.orientation.quarterTurns = 1;
    PictureConverter converter;
    converter.SetUp(facts, PictureConverter::Way::kLibrary);
    converter.PlanCells(row.drawn);
    DibImage frame;
    ASSERT_TRUE(converter.Convert(picture.get(), frame));
    EXPECT_EQ(row.turned ? row.height : kFieldWidth, frame.Width());
    EXPECT_EQ(row.turned ? kFieldWidth : row.height, frame.Height());
    ExpectAll(frame, Expected(*row.shown, kBt601[0], kBt601[1], false), kColourTolerance);
  }
}

struct OrientationCase {
  const char* label;
  int quarterTurns;
  bool mirrored;
  bool sidesSwapped;
  // Where the picture's top-left corner is shown.
  bool right;
  bool bottom;
};

const OrientationCase kOrientationCases[] = {
    {"as stored", 0, false, false, false, false},
    {"a quarter turn", 1, false, true, true, false},
    {"half a turn", 2, false, false, true, true},
    {"three quarters", 3, false, true, false, true},
    {"mirrored", 0, true, false, true, false},
    {"mirrored, a quarter turn", 1, true, true, true, true},
};

// A white corner marks the picture's top left; the frame is the picture turned as the stream
// says, at the turned size FrameSize names.
TEST(PictureConverterTest, TurnedMoviesAreTurned) {
  constexpr int kWidth = 32;
  constexpr int kHeight = 16;
  constexpr int kMark = 8;
  const Yuv white = {235, 128, 128};
  const Yuv black = {16, 128, 128};
  for (const OrientationCase& row : kOrientationCases) {
    SCOPED_TRACE(row.label);
    Picture picture = MakePicture(AV_PIX_FMT_YUV420P, kWidth, kHeight);
    ASSERT_TRUE(picture);
    Fill(picture.get(), black);
    Paint(picture.get(), white, 255, [](int x, int y) { return x < kMark && y < kMark; });
    DisplayFacts facts = FactsFor(kWidth, kHeight);
    facts.orientation.quarterTurns = row.quarterTurns;
    facts.orientation.mirrored = row.mirrored;
    PictureConverter converter;
    converter.SetUp(facts, PictureConverter::Way::kLibrary);
    const SIZE size = converter.FrameSize();
    EXPECT_EQ(row.sidesSwapped ? kHeight : kWidth, size.cx);
    EXPECT_EQ(row.sidesSwapped ? kWidth : kHeight, size.cy);
    DibImage frame;
    ASSERT_TRUE(converter.Convert(picture.get(), frame));
    ASSERT_EQ(size.cx, frame.Width());
    ASSERT_EQ(size.cy, frame.Height());
    for (int corner = 0; corner < 4; ++corner) {
      const bool right = corner & 1;
      const bool bottom = corner & 2;
      const int x = right ? size.cx - 2 : 1;
      const int y = bottom ? size.cy - 2 : 1;
      const bool marked = right == row.right && bottom == row.bottom;
      EXPECT_EQ(marked ? 255 : 0, PixelAt(frame, x, y).green)
          << (bottom ? "bottom" : "top") << (right ? " right" : " left");
    }
  }
}

// A stream whose pictures change size midway: each is scaled to the first one's size, which the
// sheet is laid out for; tone mapping, and a picture without a size, give no frame.
TEST(PictureConverterTest, APictureOfAnotherSizeIsScaledToTheStoredSize) {
  struct SizeCase {
    const char* label;
    PictureConverter::Way way;
    SIZE picture;
    bool converted;
  };
  const SizeCase cases[] = {
      {"larger", PictureConverter::Way::kLibrary, {64, 32}, true},
      {"smaller", PictureConverter::Way::kLibrary, {16, 8}, true},
      {"narrower only", PictureConverter::Way::kLibrary, {16, 16}, true},
      {"tone mapped", PictureConverter::Way::kHdr, {64, 32}, false},
  };
  constexpr SIZE kStored = {32, 16};
  const Yuv white = {235, 128, 128};
  const Yuv black = {16, 128, 128};
  for (const SizeCase& row : cases) {
    SCOPED_TRACE(row.label);
    Picture picture = MakePicture(AV_PIX_FMT_YUV420P, row.picture.cx, row.picture.cy);
    ASSERT_TRUE(picture);
    const int half = row.picture.cy / 2;
    Fill(picture.get(), black);
    Paint(picture.get(), white, 255, [half](int, int y) { return y < half; });
    DisplayFacts facts = FactsFor(kStored.cx, kStored.cy);
    facts.transfer =
        row.way == PictureConverter::Way::kHdr ? ColourTransfer::kPq : ColourTransfer::kSdr;
    PictureConverter converter;
    converter.SetUp(facts, row.way);
    DibImage frame;
    ASSERT_EQ(row.converted, converter.Convert(picture.get(), frame));
    if (!row.converted)
      continue;
    ASSERT_EQ(kStored.cx, frame.Width());
    ASSERT_EQ(kStored.cy, frame.Height());
    // White above, black below, away from the edge where the scaler blends them.
    for (int x = 0; x < kStored.cx; x += 5) {
      EXPECT_NEAR(255, PixelAt(frame, x, 2).green, 1) << "x " << x;
      EXPECT_NEAR(0, PixelAt(frame, x, kStored.cy - 3).green, 1) << "x " << x;
    }
  }
}

}  // namespace
