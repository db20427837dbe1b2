#include "imaging/StampPainter.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kCellWidth = 320;
constexpr int kCellHeight = 180;
constexpr int kLightLevel = 230;
constexpr int kDarkLevel = 30;
const char kTime[] = "0:01:05";

// Where a picture differs from its copy taken before the paint.
struct Changes {
  int count = 0;
  RECT box = {INT_MAX, INT_MAX, -1, -1};
};

class Snapshot {
 public:
  explicit Snapshot(const DibImage& image)
      : bytes_(image.Bits(), image.Bits() + static_cast<size_t>(image.Stride()) * image.Height()) {}

  Changes Compare(const DibImage& image) const {
    Changes changes;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const BYTE* now = image.PixelAddress(x, y);
        const BYTE* before = bytes_.data() + (now - image.Bits());
        if (std::memcmp(now, before, 3) == 0)
          continue;
        ++changes.count;
        changes.box.left = std::min<LONG>(changes.box.left, x);
        changes.box.top = std::min<LONG>(changes.box.top, y);
        changes.box.right = std::max<LONG>(changes.box.right, x + 1);
        changes.box.bottom = std::max<LONG>(changes.box.bottom, y + 1);
      }
    }
    return changes;
  }

 private:
  std::vector<BYTE> bytes_;
};

void Fill(DibImage& image, int level) {
  std::memset(image.Bits(), level, static_cast<size_t>(image.Stride()) * image.Height());
}

// A busy picture, so that a stamp must stand out from anything under it.
void FillPicture(DibImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      pixel[0] = static_cast<BYTE>(x * 255 / image.Width());
      pixel[1] = static_cast<BYTE>(y * 255 / image.Height());
      pixel[2] = static_cast<BYTE>((x ^ y) * 4);
    }
  }
}

int CountPixels(const DibImage& image, const RECT& area, bool light) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const BYTE* pixel = image.PixelAddress(x, y);
      const bool all =
          light ? pixel[0] >= kLightLevel && pixel[1] >= kLightLevel && pixel[2] >= kLightLevel
                : pixel[0] <= kDarkLevel && pixel[1] <= kDarkLevel && pixel[2] <= kDarkLevel;
      count += all;
    }
  }
  return count;
}

struct CornerCase {
  const char* label;
  StampCorner corner;
  bool left;
  bool top;
};

const CornerCase kCorners[] = {
    {"top left", StampCorner::kTopLeft, true, true},
    {"top right", StampCorner::kTopRight, false, true},
    {"bottom left", StampCorner::kBottomLeft, true, false},
    {"bottom right", StampCorner::kBottomRight, false, false},
};

class StampPainterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, cell_.Create(kCellWidth, kCellHeight, 24, nullptr));
    ASSERT_TRUE(painter_.SetUp(kCellHeight));
  }

  DibImage cell_;
  StampPainter painter_;
};

// Pixels change only in the chosen corner, close to its two edges, and the stamp is as wide as
// it was measured.
TEST_F(StampPainterTest, PaintsOnlyInTheChosenCorner) {
  const RECT whole = {0, 0, kCellWidth, kCellHeight};
  for (const CornerCase& c : kCorners) {
    SCOPED_TRACE(c.label);
    FillPicture(cell_);
    const Snapshot before(cell_);
    ASSERT_TRUE(painter_.Paint(cell_, whole, kTime, c.corner));
    const Changes changes = before.Compare(cell_);
    ASSERT_GT(changes.count, 0);
    const RECT& box = changes.box;
    if (c.left)
      EXPECT_LT(box.right, kCellWidth / 2);
    else
      EXPECT_GE(box.left, kCellWidth / 2);
    if (c.top)
      EXPECT_LT(box.bottom, kCellHeight / 2);
    else
      EXPECT_GE(box.top, kCellHeight / 2);
    // Near the corner: no farther from its edges than the margin and the letters' side bearing.
    const int slack = painter_.TextHeight() / 2;
    EXPECT_LE(c.left ? box.left : kCellWidth - box.right, slack);
    EXPECT_LE(c.top ? box.top : kCellHeight - box.bottom, slack);
    EXPECT_LE(box.right - box.left, painter_.Measure(kTime));
  }
}

// Light letters with a dark rim: both show on a mid grey, the rim on white, the letters on
// black, so the time reads on any picture.
TEST_F(StampPainterTest, LightLettersInADarkOutline) {
  const RECT whole = {0, 0, kCellWidth, kCellHeight};
  struct Background {
    int level;
    int minLight;
    int minDark;
  };
  for (const Background& background :
       {Background{128, 40, 40}, Background{255, 0, 40}, Background{0, 40, 0}}) {
    SCOPED_TRACE("background " + std::to_string(background.level));
    Fill(cell_, background.level);
    const Snapshot before(cell_);
    ASSERT_TRUE(painter_.Paint(cell_, whole, kTime, StampCorner::kBottomRight));
    const Changes changes = before.Compare(cell_);
    ASSERT_GT(changes.count, 0);
    EXPECT_GE(CountPixels(cell_, changes.box, true), background.minLight) << "light letters";
    EXPECT_GE(CountPixels(cell_, changes.box, false), background.minDark) << "dark rim";
  }
}

// The rim closes all round: on a blue picture no light pixel of the letters touches the blue.
// (Blends of light and dark are grey, so the picture's own blue tells where the rim is open.)
TEST_F(StampPainterTest, TheRimLeavesNoLetterTouchingThePicture) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      BYTE* pixel = cell_.PixelAddress(x, y);
      pixel[0] = 200;
      pixel[1] = 0;
      pixel[2] = 0;
    }
  }
  const RECT whole = {0, 0, kCellWidth, kCellHeight};
  ASSERT_TRUE(painter_.Paint(cell_, whole, kTime, StampCorner::kTopLeft));
  auto isBlue = [&](int x, int y) {
    const BYTE* pixel = cell_.PixelAddress(x, y);
    return pixel && pixel[0] == 200 && pixel[1] == 0 && pixel[2] == 0;
  };
  int light = 0;
  int touching = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const BYTE* pixel = cell_.PixelAddress(x, y);
      if (pixel[0] < kLightLevel || pixel[1] < kLightLevel || pixel[2] < kLightLevel)
        continue;
      ++light;
      touching += isBlue(x - 1, y) || isBlue(x + 1, y) || isBlue(x, y - 1) || isBlue(x, y + 1);
    }
  }
  EXPECT_GT(light, 40);
  EXPECT_EQ(0, touching);
}

// The letters grow with the cell: twice the height, about twice the stamp.
TEST_F(StampPainterTest, TheStampFollowsTheCellsHeight) {
  int heights[2] = {};
  int index = 0;
  for (int cellHeight : {kCellHeight, 2 * kCellHeight}) {
    DibImage cell;
    ASSERT_EQ(1, cell.Create(2 * kCellWidth, cellHeight, 32, nullptr));
    Fill(cell, 128);
    StampPainter painter;
    ASSERT_TRUE(painter.SetUp(cellHeight));
    const Snapshot before(cell);
    const RECT whole = {0, 0, cell.Width(), cell.Height()};
    ASSERT_TRUE(painter.Paint(cell, whole, kTime, StampCorner::kBottomLeft));
    const Changes changes = before.Compare(cell);
    heights[index++] = changes.box.bottom - changes.box.top;
  }
  EXPECT_GT(heights[0], kCellHeight / 16);
  EXPECT_GT(heights[1] * 10, heights[0] * 17) << heights[0] << " then " << heights[1];
  EXPECT_LT(heights[1] * 10, heights[0] * 23) << heights[0] << " then " << heights[1];
}

// A cell too low for legible letters gets no stamp at all, and one too narrow for the text
// gets none either: the cell stays as it was.
TEST_F(StampPainterTest, TinyCellsGetNoStamp) {
  StampPainter painter;
  EXPECT_FALSE(painter.SetUp(30));
  EXPECT_EQ(-1, painter.Measure(kTime));
  DibImage tiny;
  ASSERT_EQ(1, tiny.Create(48, 30, 24, nullptr));
  FillPicture(tiny);
  const Snapshot before(tiny);
  EXPECT_FALSE(painter.Paint(tiny, RECT{0, 0, 48, 30}, kTime, StampCorner::kBottomRight));
  EXPECT_EQ(0, before.Compare(tiny).count);

  // Set up for a cell of ordinary height that is too narrow for the full time.
  const int width = painter_.Measure(kTime);
  ASSERT_GT(width, 0);
  const int narrow = width + (kCellWidth - painter_.Room(kCellWidth)) - 1;
  EXPECT_LT(painter_.Room(narrow), width);
  DibImage thin;
  ASSERT_EQ(1, thin.Create(narrow + 1, kCellHeight, 24, nullptr));
  FillPicture(thin);
  const Snapshot thinBefore(thin);
  EXPECT_FALSE(painter_.Paint(thin, RECT{0, 0, narrow, kCellHeight}, kTime, StampCorner::kTopLeft));
  EXPECT_EQ(0, thinBefore.Compare(thin).count);
  EXPECT_TRUE(
      painter_.Paint(thin, RECT{0, 0, narrow + 1, kCellHeight}, kTime, StampCorner::kTopLeft));
}

// On a sheet, a cell's stamp stays inside that cell: its neighbours keep every pixel.
TEST_F(StampPainterTest, StampsACellOfASheetAndNothingAround) {
  DibImage sheet;
  ASSERT_EQ(1, sheet.Create(3 * kCellWidth, 3 * kCellHeight, 24, nullptr));
  FillPicture(sheet);
  const Snapshot before(sheet);
  const RECT middle = {kCellWidth, kCellHeight, 2 * kCellWidth, 2 * kCellHeight};
  ASSERT_TRUE(painter_.Paint(sheet, middle, kTime, StampCorner::kBottomRight));
  const Changes changes = before.Compare(sheet);
  ASSERT_GT(changes.count, 0);
  RECT inside;
  ASSERT_TRUE(IntersectRect(&inside, &changes.box, &middle));
  EXPECT_TRUE(EqualRect(&inside, &changes.box));
  EXPECT_GE(changes.box.left, middle.left + kCellWidth / 2);
  EXPECT_GE(changes.box.top, middle.top + kCellHeight / 2);

  // A cell reaching past the sheet's edge is not stamped.
  const RECT over = {2 * kCellWidth + 1, 2 * kCellHeight, 3 * kCellWidth + 1, 3 * kCellHeight};
  EXPECT_FALSE(painter_.Paint(sheet, over, kTime, StampCorner::kBottomRight));
}

}  // namespace
