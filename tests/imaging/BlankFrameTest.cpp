/*
 * Checks BlankFrame::IsBlank against frames painted in memory: flat colours, noise and small
 * details on black must count as blank, while pictures, gradients and patterns must not. Each row
 * of kFrames names a painter, a size, a bit depth and the expected answer; one test makes the
 * frame, paints it, asks and compares. Painters write through PixelAddress, apart from the text
 * drawn by GDI and the pasted small picture. The noise starts from a fixed seed, so a failure
 * repeats.
 */
#include "imaging/BlankFrame.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/GdiObject.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;

// A fixed stream of pseudo-random bytes, the same in every run.
class Noise {
 public:
  // Gives 0 to range - 1; `range` must be above 0. The unsigned arithmetic wraps by definition,
  // and the upper 16 bits are used because the low bits of such a generator repeat after short
  // cycles.
  int Next(int range) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<unsigned>(range));
  }

 private:
  unsigned state_ = 2026;
};

// Colours are stored blue first, and a fourth byte is left alone. The casts keep only the low 8
// bits, so callers should pass 0 to 255.
void SetPixel(DibImage& image, int x, int y, int blue, int green, int red) {
  BYTE* pixel = image.PixelAddress(x, y);
  pixel[0] = static_cast<BYTE>(blue);
  pixel[1] = static_cast<BYTE>(green);
  pixel[2] = static_cast<BYTE>(red);
}

// Calls `colour` row by row from the left, so a painter that draws from Noise gets the same value
// at the same pixel in each run.
template <class Colour>
void PaintEach(DibImage& image, Colour colour) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      int bgr[3];
      colour(x, y, bgr);
      SetPixel(image, x, y, bgr[0], bgr[1], bgr[2]);
    }
  }
}

void Solid(DibImage& image, int blue, int green, int red) {
  PaintEach(image, [&](int, int, int* bgr) {
    bgr[0] = blue;
    bgr[1] = green;
    bgr[2] = red;
  });
}

// `base` plus or minus up to `amount` in each channel, as grain or a decoder's noise.
void Grain(DibImage& image, int base, int amount) {
  Noise noise;
  PaintEach(image, [&](int, int, int* bgr) {
    for (int c = 0; c < 3; ++c) {
      // With amount 5, Next(11) gives 0 to 10, so the shift is -5 to 5. Each channel draws its
      // own, which makes the grain coloured.
      const int value = base + noise.Next(2 * amount + 1) - amount;
      // A base of 250 with amount 6 can reach 256, which the byte cast in SetPixel would turn into
      // 0, a dark speck in a white frame.
      bgr[c] = value < 0 ? 0 : value > 255 ? 255 : value;
    }
  });
}

// White text drawn by GDI in the UI's font at `height` pixels, at (x, y).
void DrawText(DibImage& image, const char* text, int x, int y, int height) {
  const MemoryDc dc;
  GdiObject font;
  // A negative height asks for the height of the characters, not of the whole line cell.
  font.Reset(CreateFontA(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                         DEFAULT_PITCH, "MS UI Gothic"));
  // The selections are declared last and so destroyed first, before the font and the device
  // context they use.
  const SelectedObject bitmap(dc.Dc(), image.Handle());
  const SelectedObject selectedFont(dc.Dc(), font.Handle());
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextColor(dc.Dc(), RGB(255, 255, 255));
  TextOutA(dc.Dc(), x, y, text, static_cast<int>(strlen(text)));
  // GDI may hold drawing calls back in a batch; they must be finished before the pixels are read
  // straight from memory.
  GdiFlush();
}

void Black(DibImage& image) {
  Solid(image, 0, 0, 0);
}
void BlackWithNoise(DibImage& image) {
  Grain(image, 4, 5);
}
void White(DibImage& image) {
  Solid(image, 255, 255, 255);
}
void WhiteFlashWithNoise(DibImage& image) {
  Grain(image, 250, 6);
}
void DarkBlueCard(DibImage& image) {
  // The order is blue, green, red, so 120 is the blue.
  Solid(image, 120, 30, 20);
}
void GreyWithGrain(DibImage& image) {
  Grain(image, 128, 9);
}
void BlackWithSubtitle(DibImage& image) {
  Black(image);
  DrawText(image, "「ここまでの話」 Next episode", image.Width() / 3, image.Height() * 7 / 8, 36);
}
void BlackWithLogo(DibImage& image) {
  Black(image);
  // A white block of 160 x 80 pixels, 30 from the top and right edges: 12800 pixels, the count its
  // row in kFrames asks for. The image must be at least 190 wide and 110 high.
  for (int y = 30; y < 110; ++y)
    for (int x = image.Width() - 190; x < image.Width() - 30; ++x)
      SetPixel(image, x, y, 255, 255, 255);
}
void BlackWithFourthByte(DibImage& image) {
  Black(image);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      image.PixelAddress(x, y)[3] = static_cast<BYTE>(x * 7 + y);
}
// A street at night: a dark slope of light with texture in it, nothing brighter than 70.
void NightScene(DibImage& image) {
  Noise noise;
  PaintEach(image, [&](int x, int y, int* bgr) {
    // At 1920 x 1080 this runs from 8 at the top left to 8 + 39 + 9 = 56 at the bottom right.
    const int base = 8 + 40 * y / image.Height() + 10 * x / image.Width();
    const int texture = noise.Next(21) - 10;
    bgr[0] = base + texture + 6;
    bgr[1] = base + texture;
    bgr[2] = base + texture / 2;
  });
}
void DarkSmoothGradient(DibImage& image) {
  // Runs from 0 to 59 over 1080 rows, one step every 18 rows, so neighbouring pixels hardly differ
  // and only distant ones show the change.
  PaintEach(image,
            [&](int, int y, int* bgr) { bgr[0] = bgr[1] = bgr[2] = 60 * y / image.Height(); });
}
void DarkTexture(DibImage& image) {
  Noise noise;
  // One draw from 0 to 40 serves all three channels, so the texture is grey, with a far wider
  // spread than the noise that counts as blank.
  PaintEach(image, [&](int, int, int* bgr) { bgr[0] = bgr[1] = bgr[2] = noise.Next(41); });
}
void NormalPicture(DibImage& image) {
  PaintEach(image, [&](int x, int y, int* bgr) {
    bgr[0] = 255 * x / image.Width();
    bgr[1] = 255 * y / image.Height();
    bgr[2] = (x + y) % 256;
  });
}
// A picture in a sixteenth of the frame (one of 4 x 4), the rest black: more than a logo.
void SmallPictureInBlack(DibImage& image) {
  DibImage picture;
  // Create takes bits, hence the 8; the small picture gets the frame's own depth.
  picture.Create(image.Width() / 4, image.Height() / 4, image.BytesPerPixel() * 8, nullptr);
  NormalPicture(picture);
  Black(image);
  image.Paste(image.Width() / 2, image.Height() / 2, picture, 0, 0, 0, 0);
}
void Letterboxed(DibImage& image) {
  NormalPicture(image);
  // At 1080 rows each bar is 135 high, which leaves 810 rows of picture.
  const int bar = image.Height() / 8;
  for (int y = 0; y < image.Height(); ++y) {
    if (y >= bar && y < image.Height() - bar)
      continue;
    for (int x = 0; x < image.Width(); ++x)
      SetPixel(image, x, y, 0, 0, 0);
  }
}
// Black and white in step with a grid of every 30th pixel, where regular points see one colour.
void StripesInStepWithTheGrid(DibImage& image) {
  // Columns 0, 30 and 60 are all black and 15, 45 and 75 all white, so points 30 apart would see a
  // flat frame.
  PaintEach(image, [&](int x, int, int* bgr) { bgr[0] = bgr[1] = bgr[2] = x % 30 < 15 ? 0 : 255; });
}
void ChecksInStepWithTheGrid(DibImage& image) {
  PaintEach(image, [&](int x, int y, int* bgr) {
    // Squares of 15 pixels repeat every 30 both across and down: (0, 0) and (30, 30) are black,
    // (15, 0) is white.
    bgr[0] = bgr[1] = bgr[2] = (x / 15 + y / 15) % 2 ? 255 : 0;
  });
}
// Halves as bright as each other: a measure of light alone would see one card.
void RedAndGreenOfOneLight(DibImage& image) {
  // By the common luma weights, red 200 gives 0.299 x 200 = 59.8 and green 100 gives 0.587 x 100 =
  // 58.7.
  PaintEach(image, [&](int x, int, int* bgr) {
    const bool left = x < image.Width() / 2;
    bgr[0] = 0;
    bgr[1] = left ? 0 : 100;
    bgr[2] = left ? 200 : 0;
  });
}
void HalfBlackHalfWhite(DibImage& image) {
  PaintEach(image, [&](int, int y, int* bgr) {
    bgr[0] = bgr[1] = bgr[2] = y < image.Height() / 2 ? 0 : 255;
  });
}
void WhiteMiddle(DibImage& image) {
  // Meant for a width of 3, where both ends are black and only the middle pixel tells.
  PaintEach(image, [&](int x, int, int* bgr) { bgr[0] = bgr[1] = bgr[2] = x == 1 ? 255 : 0; });
}
void MidGrey(DibImage& image) {
  Solid(image, 77, 77, 77);
}

struct FrameCase {
  const char* label;
  int width;
  int height;
  int bitCount;
  void (*paint)(DibImage&);
  bool blank;
  // At least this many pixels stand out from the corner's colour: the detail a blank frame
  // may carry is really there.
  int standingOut = 0;
};

// Pixels that differ from the top-left one by more than a faint step in some channel.
int CountStandingOut(const DibImage& image) {
  // Wide enough to pass over grain: two values of 128 plus or minus 9 differ by at most 18.
  constexpr int kStep = 40;
  const BYTE* corner = image.PixelAddress(0, 0);
  int count = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const BYTE* pixel = image.PixelAddress(x, y);
      // The comparison adds 1 or 0, so a pixel counts once however many channels differ.
      count += std::abs(pixel[0] - corner[0]) > kStep || std::abs(pixel[1] - corner[1]) > kStep ||
               std::abs(pixel[2] - corner[2]) > kStep;
    }
  }
  return count;
}

// Rows that leave out the last value get standingOut 0, which any count meets. The small and odd
// sizes cover frames with few pixels to look at.
const FrameCase kFrames[] = {
    {"black", kHdWidth, kHdHeight, 32, Black, true},
    {"near-black with noise", kHdWidth, kHdHeight, 32, BlackWithNoise, true},
    {"white", kHdWidth, kHdHeight, 32, White, true},
    {"a white flash with noise", kHdWidth, kHdHeight, 32, WhiteFlashWithNoise, true},
    {"a solid dark blue card", kHdWidth, kHdHeight, 32, DarkBlueCard, true},
    {"grey with film grain", kHdWidth, kHdHeight, 32, GreyWithGrain, true},
    {"black with a subtitle", kHdWidth, kHdHeight, 32, BlackWithSubtitle, true, 4000},
    {"black with a broadcaster's logo", kHdWidth, kHdHeight, 32, BlackWithLogo, true, 160 * 80},
    {"the fourth byte is not a colour", kHdWidth, kHdHeight, 32, BlackWithFourthByte, true},
    {"a night scene", kHdWidth, kHdHeight, 32, NightScene, false},
    {"a dark smooth gradient", kHdWidth, kHdHeight, 32, DarkSmoothGradient, false},
    {"a dark texture", kHdWidth, kHdHeight, 32, DarkTexture, false},
    {"a normal picture", kHdWidth, kHdHeight, 32, NormalPicture, false},
    {"a small picture in black", kHdWidth, kHdHeight, 32, SmallPictureInBlack, false},
    {"a letterboxed picture", kHdWidth, kHdHeight, 32, Letterboxed, false},
    {"stripes in step with the grid", kHdWidth, kHdHeight, 32, StripesInStepWithTheGrid, false},
    {"checks in step with the grid", kHdWidth, kHdHeight, 32, ChecksInStepWithTheGrid, false},
    {"red and green of one lightness", kHdWidth, kHdHeight, 32, RedAndGreenOfOneLight, false},
    {"half black, half white", kHdWidth, kHdHeight, 32, HalfBlackHalfWhite, false},
    {"a 24-bit black", 640, 360, 24, Black, true},
    {"a 24-bit picture", 640, 360, 24, NormalPicture, false},
    {"1 x 1 black", 1, 1, 32, Black, true},
    {"1 x 1 of any colour is one colour", 1, 1, 32, DarkBlueCard, true},
    {"3 x 1 with a white middle", 3, 1, 32, WhiteMiddle, false},
    {"7 x 5 grey", 7, 5, 32, MidGrey, true},
    {"odd size, night scene", 721, 487, 32, NightScene, false},
    {"odd size, noisy black", 721, 487, 32, BlackWithNoise, true},
    {"narrower than the grid, half and half", 50, 20, 32, HalfBlackHalfWhite, false},
};

TEST(BlankFrameTest, TellsNearlyUniformFramesFromPictures) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    DibImage frame;
    // ASSERT ends the test here, because painting needs an image that was really made.
    ASSERT_EQ(1, frame.Create(c.width, c.height, c.bitCount, nullptr));
    c.paint(frame);
    EXPECT_EQ(c.blank, BlankFrame::IsBlank(frame));
    const int standingOut = CountStandingOut(frame);
    // Guards the test itself: if the subtitle drew nothing, the frame would be plain black and
    // pass as blank without trying the text.
    EXPECT_GE(standingOut, c.standingOut);
  }
}

// What it cannot read is never called blank, so it is never skipped.
TEST(BlankFrameTest, PicturesWithoutColourBytesAreNotBlank) {
  DibImage empty;
  EXPECT_FALSE(BlankFrame::IsBlank(empty));
  // At these depths a pixel has no separate byte for each of blue, green and red.
  for (int bitCount : {8, 16}) {
    DibImage image;
    ASSERT_EQ(1, image.Create(16, 16, bitCount, nullptr));
    EXPECT_FALSE(BlankFrame::IsBlank(image)) << bitCount;
  }
}

}  // namespace
