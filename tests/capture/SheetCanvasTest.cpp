/*
 * Checks a sheet canvas through its whole life: empty, created black, replaced, failed, released
 * and drawn. The drawing tests copy the canvas into a 24-bit target filled beforehand with a known
 * ground colour, so pixels that Draw left alone can be told from pixels it wrote. Painted sheets
 * give each position its own colour, which makes a shifted copy show up as a mismatch.
 */
#include "capture/SheetCanvas.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

constexpr BYTE kGround = 0x55;

// A distinct colour for every pixel, none of them black.
void Paint(DibImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      pixel[0] = static_cast<BYTE>(10 + x);
      pixel[1] = static_cast<BYTE>(10 + y);
      // The fixed 200 differs from kGround (0x55, or 85), so a painted pixel can't pass IsGround,
      // whatever its x and y.
      pixel[2] = static_cast<BYTE>(200);
    }
  }
}

bool EveryByteZero(const DibImage& image) {
  // Stride counts the padding too: a row of 5 pixels has 15 bytes of colour but takes 16, so three
  // rows make 48 bytes to check.
  const size_t size = static_cast<size_t>(image.Stride()) * static_cast<size_t>(image.Height());
  for (size_t at = 0; at < size; ++at) {
    if (image.Bits()[at])
      return false;
  }
  return true;
}

void Fill(DibImage& image, BYTE value) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      BYTE* pixel = image.PixelAddress(x, y);
      pixel[0] = pixel[1] = pixel[2] = value;
    }
  }
}

bool SamePixel(const BYTE* a, const BYTE* b) {
  // A null address counts as a mismatch, so a position outside either image fails the test instead
  // of crashing it.
  return a && b && a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool IsGround(const BYTE* pixel) {
  return pixel && pixel[0] == kGround && pixel[1] == kGround && pixel[2] == kGround;
}

// Draws the canvas from (srcX, srcY) into a target of the given size, filled with kGround
// before; returns what Draw returned.
SIZE DrawInto(const SheetCanvas& canvas, int srcX, int srcY, DibImage& target, SIZE size) {
  EXPECT_TRUE(target.Create(size.cx, size.cy, 24, nullptr));
  Fill(target, kGround);
  const MemoryDc dc;
  EXPECT_TRUE(dc.Dc());
  // Declared after dc and so destroyed before it, while the device context still exists.
  const SelectedObject selected(dc.Dc(), target.Handle());
  const SIZE drawn = canvas.Draw(dc.Dc(), srcX, srcY);
  // GDI may batch drawing calls; flushing finishes them before the callers read the target's bits
  // directly.
  GdiFlush();
  return drawn;
}

TEST(SheetCanvasTest, EmptyCanvasHasNoSizeAndDrawsNothing) {
  SheetCanvas canvas;
  EXPECT_EQ(0, canvas.Size().cx);
  EXPECT_EQ(0, canvas.Size().cy);
  DibImage target;
  const SIZE drawn = DrawInto(canvas, 0, 0, target, {4, 3});
  EXPECT_EQ(0, drawn.cx);
  EXPECT_EQ(0, drawn.cy);
  EXPECT_TRUE(IsGround(target.PixelAddress(0, 0)));
  EXPECT_TRUE(IsGround(target.PixelAddress(3, 2)));
  canvas.Release();
  EXPECT_EQ(0, canvas.Size().cx);
}

TEST(SheetCanvasTest, CreateBlackMakesABlack24BitSheetInPlaceOfTheOld) {
  SheetCanvas canvas;
  // An odd width, so rows carry padding, which is cleared as well.
  ASSERT_TRUE(canvas.CreateBlack(5, 3));
  EXPECT_EQ(5, canvas.Size().cx);
  EXPECT_EQ(3, canvas.Size().cy);
  EXPECT_EQ(3, canvas.Image().BytesPerPixel());
  EXPECT_TRUE(EveryByteZero(canvas.Image()));

  Paint(canvas.Image());
  ASSERT_TRUE(canvas.CreateBlack(7, 4));
  EXPECT_EQ(7, canvas.Size().cx);
  EXPECT_EQ(4, canvas.Size().cy);
  EXPECT_TRUE(EveryByteZero(canvas.Image())) << "the new sheet shows nothing of the old";

  // A sheet that cannot be made leaves none behind, not the old one.
  Paint(canvas.Image());
  // A width of zero is the failing input here; the size and the bitmap must both be gone
  // afterwards.
  EXPECT_FALSE(canvas.CreateBlack(0, 4));
  EXPECT_EQ(0, canvas.Size().cx);
  EXPECT_EQ(0, canvas.Size().cy);
  EXPECT_EQ(nullptr, canvas.Image().Bitmap());

  ASSERT_TRUE(canvas.CreateBlack(2, 2));
  canvas.Release();
  EXPECT_EQ(0, canvas.Size().cx);
  EXPECT_EQ(nullptr, canvas.Image().Bitmap());
  // Releasing twice in a row must be harmless.
  canvas.Release();
  EXPECT_EQ(0, canvas.Size().cy);
}

TEST(SheetCanvasTest, DrawPutsTheRestOfTheSheetFromTheSourcePointAtTheOrigin) {
  SheetCanvas canvas;
  ASSERT_TRUE(canvas.CreateBlack(6, 4));
  Paint(canvas.Image());
  // Two columns and two rows larger than the sheet, so even a full draw leaves ground to check on
  // the right and below.
  const SIZE target = {8, 6};
  struct DrawCase {
    POINT source;
    SIZE shown;  // what of the sheet lands in the target's top-left corner
  };
  // The shown size is the sheet less the source point: from (2, 1), 6 - 2 = 4 columns and 4 - 1 =
  // 3 rows.
  const DrawCase cases[] = {
      {{0, 0}, {6, 4}},
      {{2, 1}, {4, 3}},
      {{5, 3}, {1, 1}},
      // Positions left over from a larger sheet show nothing.
      {{6, 0}, {0, 0}},
      {{0, 4}, {0, 0}},
      {{40, 30}, {0, 0}},
  };
  for (const DrawCase& row : cases) {
    SCOPED_TRACE("from (" + std::to_string(row.source.x) + ", " + std::to_string(row.source.y) +
                 ")");
    DibImage drawn;
    const SIZE size = DrawInto(canvas, row.source.x, row.source.y, drawn, target);
    // Draw reports the whole sheet's size from every source point, even when nothing of it is
    // shown.
    EXPECT_EQ(6, size.cx);
    EXPECT_EQ(4, size.cy);
    for (int y = 0; y < target.cy; ++y) {
      for (int x = 0; x < target.cx; ++x) {
        SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        const BYTE* pixel = drawn.PixelAddress(x, y);
        // From (2, 1), target pixel (3, 2) must match the sheet's last pixel (5, 3), while (4, 0)
        // is past the shown width and must still be ground.
        if (x < row.shown.cx && y < row.shown.cy) {
          EXPECT_TRUE(
              SamePixel(canvas.Image().PixelAddress(row.source.x + x, row.source.y + y), pixel));
        } else {
          EXPECT_TRUE(IsGround(pixel));
        }
      }
    }
  }
}

}  // namespace
