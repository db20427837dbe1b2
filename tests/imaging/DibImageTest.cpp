#include "imaging/DibImage.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/GdiObject.h"
#include "imaging/MemoryDc.h"
#include "imaging/Resampler.h"
#include "imaging/SelectedObject.h"
#include "tests/common/TestFiles.h"

namespace {

constexpr int kPaletteSize = 256;
// The fence check needs pixel memory to end exactly on a page boundary, because memory protection
// works in whole pages.
constexpr size_t kPageSize = 4096;

// Offset of the first byte of pixel (x, y), y from the top, worked out from the bottom-up row
// order independently of the code under test.
size_t ByteOffset(const DibImage& image, LONGLONG x, LONGLONG y) {
  // The bottom row is stored first, so the top row has the highest offset. In a 5 x 2 image at 24
  // bits the stride is 16, and pixel (1, 0) lies at (2 - 1 - 0) * 16 + 1 * 3 = 19. Nothing is
  // range-checked: a negative result would wrap to a huge size_t, so callers must pass coordinates
  // inside the picture.
  return static_cast<size_t>((image.Height() - 1 - y) * image.Stride() + x * image.BytesPerPixel());
}

size_t PixelBytes(const DibImage& image) {
  // The cast comes before the multiplication, so the product is formed in size_t and not in int.
  // An image with no height or stride gives 0.
  return static_cast<size_t>(image.Stride()) * image.Height();
}

// Gives every byte of the pixel memory, row padding included, a value unlikely to repeat nearby,
// so that a pixel copied from the wrong place shows.
void FillPattern(const DibImage& image, unsigned seed) {
  // The generator below only shifts and xors, so a state of 0 would stay 0 for good; adding 1
  // keeps seed 0 from starting there. The same seed gives the same bytes, and different seeds give
  // images that can be told apart.
  unsigned state = seed * 2654435761u + 1;
  for (size_t i = 0; i < PixelBytes(image); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Takes bits 8 to 15 of the state. The bytes are written in memory order, bottom row first.
    image.Bits()[i] = static_cast<BYTE>(state >> 8);
  }
}

// An image without a bitmap must not keep any of the geometry of one it held before.
void ExpectEmpty(const DibImage& image) {
  // These are EXPECT checks, so one stale member does not hide the others from the report.
  EXPECT_EQ(nullptr, image.Handle());
  EXPECT_EQ(nullptr, image.Bitmap());
  EXPECT_EQ(0, image.Width());
  EXPECT_EQ(0, image.Height());
  EXPECT_EQ(0, image.Stride());
  EXPECT_EQ(0, image.BytesPerPixel());
  EXPECT_EQ(nullptr, image.Bits());
  EXPECT_EQ(0, image.TopRowOffset());
  // A picture of 0 x 0 has no pixel (0, 0), so even this address must be null.
  EXPECT_EQ(nullptr, image.PixelAddress(0, 0));
}

std::vector<BYTE> Snapshot(const DibImage& image) {
  // Row padding is copied along with the pixels, so comparing two snapshots also catches writes
  // into the padding.
  return std::vector<BYTE>(image.Bits(), image.Bits() + PixelBytes(image));
}

bool IsCommitted(const void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  // If the query fails, info keeps its zeros and the address counts as not in use. Reserved but
  // uncommitted memory counts the same way, since touching it faults too.
  VirtualQuery(address, &info, sizeof(info));
  return info.State == MEM_COMMIT;
}

// Neither the page before nor the page after the pixel memory may be in use, so that a stray read
// or write past it faults and the test dies instead of passing.
bool IsGuarded(const DibImage& image) {
  // The size test comes first because a partly filled last page would stay accessible beyond the
  // pixels, and a short overrun would go unnoticed. A 63 x 64 image at 24 bits passes it: rows of
  // 189 bytes are padded to 192, and 192 * 64 = 12288 is three pages.
  return PixelBytes(image) % kPageSize == 0 && !IsCommitted(image.Bits() - 1) &&
         !IsCommitted(image.Bits() + PixelBytes(image));
}

// Pixel memory comes in whole pages from fresh 64 KB blocks, so its end is always followed by
// unused memory; what precedes it is whatever block came before. An image that follows memory in
// use is kept (so the next one lands elsewhere) and another is made.
class GuardedImages {
 public:
  // Returns an image still owned by this object, or null when a creation fails or no attempt is
  // fenced. A size that does not fill whole pages can never succeed, however often it is tried.
  DibImage* Create(int width, int height, int bitCount) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      images_.emplace_back(new DibImage);
      DibImage* image = images_.back().get();
      if (!image->Create(width, height, bitCount, nullptr))
        return nullptr;
      if (IsGuarded(*image))
        return image;
    }
    return nullptr;
  }

 private:
  static constexpr int kAttempts = 8;
  // Holds rejected images as well as returned ones. Growing the vector moves the owning pointers
  // but not the images, so pointers handed out earlier stay valid until this object is destroyed.
  std::vector<std::unique_ptr<DibImage>> images_;
};

// ---- Create, geometry and addressing ----

TEST(DibImageTest, StrideIsRowBytesPaddedToFour) {
  struct Case {
    int width;
    int bitCount;
    int stride;
  };
  // Each stride is width times bytes per pixel, rounded up to a multiple of 4: 5 pixels at 24 bits
  // take 15 bytes and become 16, while 4 pixels take 12 and need no padding.
  const Case cases[] = {{5, 24, 16}, {4, 24, 12}, {5, 32, 20}, {1, 24, 4},
                        {3, 16, 8},  {2, 16, 4},  {1, 8, 4},   {9, 8, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " pixels at " << c.bitCount << " bits");
    DibImage image;
    ASSERT_EQ(1, image.Create(c.width, 3, c.bitCount, nullptr));
    EXPECT_EQ(c.stride, image.Stride());
    EXPECT_EQ(c.bitCount / 8, image.BytesPerPixel());
    EXPECT_EQ(c.width, image.Width());
    EXPECT_EQ(3, image.Height());
    // With three rows stored bottom-up, two full strides lie before the top one.
    EXPECT_EQ(2 * c.stride, image.TopRowOffset());
  }
}

TEST(DibImageTest, PixelAddressCountsRowsFromTheTop) {
  DibImage image;
  ASSERT_EQ(1, image.Create(3, 2, 24, nullptr));
  EXPECT_EQ(12, image.TopRowOffset());
  struct Case {
    int x;
    int y;
    int offset;  // -1: outside the picture
  };
  // Rows of 3 pixels take 9 bytes, padded to 12. Pixel (2, 0) is therefore at 12 + 2 * 3 = 18 and
  // (2, 1) in the bottom row at 6. The extreme values make sure the range check comes before any
  // offset arithmetic is relied on.
  const Case cases[] = {{0, 0, 12},  {2, 0, 18},  {2, 1, 6},  {0, 1, 0},        {3, 0, -1},
                        {0, -1, -1}, {-1, 0, -1}, {0, 2, -1}, {INT_MIN, 0, -1}, {0, INT_MAX, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    BYTE* expected = c.offset < 0 ? nullptr : image.Bits() + c.offset;
    EXPECT_EQ(expected, image.PixelAddress(c.x, c.y));
  }
}

TEST(DibImageTest, CreateDescribesEachDepthToTheSystem) {
  struct Case {
    int bitCount;
    DWORD compression;
    DWORD masks[3];  // red, green, blue
  };
  // The 16-bit masks give five bits to each colour and leave the top bit unused. The 32-bit masks
  // put blue in the lowest byte, the same byte order as at 24 bits.
  const Case cases[] = {{8, BI_RGB, {0, 0, 0}},
                        {16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}},
                        {24, BI_RGB, {0, 0, 0}},
                        {32, BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitCount << " bits");
    DibImage image;
    ASSERT_EQ(1, image.Create(7, 5, c.bitCount, nullptr));
    // GetObject fills the whole DIBSECTION, and returns its size, only for a bitmap made as a DIB
    // section; for other bitmaps it returns the shorter BITMAP. The size check therefore also
    // proves the kind of bitmap.
    DIBSECTION section = {};
    ASSERT_EQ(static_cast<int>(sizeof(section)),
              GetObject(image.Handle(), sizeof(section), &section));
    EXPECT_EQ(7, section.dsBmih.biWidth);
    EXPECT_EQ(5, section.dsBmih.biHeight);  // positive: bottom-up
    EXPECT_EQ(c.bitCount, section.dsBmih.biBitCount);
    EXPECT_EQ(c.compression, section.dsBmih.biCompression);
    if (c.compression == BI_BITFIELDS) {
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.masks[i], section.dsBitfields[i]) << "mask " << i;
    }
    EXPECT_EQ(image.Bits(), section.dsBm.bmBits);
    EXPECT_EQ(image.Bitmap(), image.Handle());
  }
}

std::vector<RGBQUAD> ColourTable(const DibImage& image) {
  // The table can only be read from a bitmap that is selected into a device context. The selection
  // is declared after the context, so it is undone before the context goes away.
  std::vector<RGBQUAD> table(kPaletteSize);
  const MemoryDc memory;
  const SelectedObject selected(memory.Dc(), image.Handle());
  // The call returns the number of entries it copied, 0 on failure. Shrinking to that count lets
  // the callers detect a failed or partial read by size alone.
  table.resize(GetDIBColorTable(memory.Dc(), 0, kPaletteSize, table.data()));
  return table;
}

TEST(DibImageTest, EightBitImageTakesThePaletteOrStaysBlack) {
  std::vector<RGBQUAD> palette(kPaletteSize);
  // Each channel follows a different rule, so swapped channels show. Entry 100 has blue 100, green
  // 155 and red 700 mod 256 = 188.
  for (int i = 0; i < kPaletteSize; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};

  DibImage withPalette;
  ASSERT_EQ(1, withPalette.Create(4, 4, 8, palette.data()));
  const std::vector<RGBQUAD> copied = ColourTable(withPalette);
  ASSERT_EQ(static_cast<size_t>(kPaletteSize), copied.size());
  for (int i = 0; i < kPaletteSize; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i);
    EXPECT_EQ(palette[i].rgbBlue, copied[i].rgbBlue);
    EXPECT_EQ(palette[i].rgbGreen, copied[i].rgbGreen);
    EXPECT_EQ(palette[i].rgbRed, copied[i].rgbRed);
  }

  DibImage black;
  ASSERT_EQ(1, black.Create(4, 4, 8, nullptr));
  const std::vector<RGBQUAD> table = ColourTable(black);
  ASSERT_EQ(static_cast<size_t>(kPaletteSize), table.size());
  for (int i = 0; i < kPaletteSize; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i);
    // The OR is 0 only when all three colours of the entry are 0.
    EXPECT_EQ(0, table[i].rgbBlue | table[i].rgbGreen | table[i].rgbRed);
  }
}

TEST(DibImageTest, CreateReplacesTheHeldBitmapAndFailsEmpty) {
  DibImage image;
  ASSERT_EQ(1, image.Create(8, 8, 24, nullptr));
  HGDIOBJ first = image.Handle();
  ASSERT_EQ(1, image.Create(4, 2, 32, nullptr));
  EXPECT_NE(first, image.Handle());
  // GetObjectType returns 0 for a handle that no longer names a GDI object, which is how these
  // tests see that a bitmap was deleted and not leaked.
  EXPECT_EQ(0, GetObjectType(first)) << "the first bitmap was not deleted";
  EXPECT_EQ(4, image.BytesPerPixel());

  struct Case {
    const char* label;
    int width;
    int height;
    int bitCount;
  };
  // The last case asks for rows of about 6.4 billion bytes, so a size worked out in 32 bits would
  // wrap and could look acceptable.
  const Case failures[] = {{"zero width", 0, 5, 24},
                           {"zero height", 5, 0, 24},
                           {"negative height", 5, -5, 24},
                           {"negative width", -5, 5, 24},
                           {"unsupported depth", 5, 5, 4},
                           {"no depth", 5, 5, 0},
                           {"beyond 32-bit sizes", INT_MAX, INT_MAX, 24}};
  for (const Case& c : failures) {
    SCOPED_TRACE(c.label);
    // A fresh bitmap is made for every case, so each failing call has something to release and the
    // empty state cannot be left over from the case before.
    ASSERT_EQ(1, image.Create(4, 4, 24, nullptr));
    HGDIOBJ held = image.Handle();
    EXPECT_EQ(0, image.Create(c.width, c.height, c.bitCount, nullptr));
    EXPECT_EQ(nullptr, image.Handle());
    EXPECT_EQ(0, GetObjectType(held)) << "the earlier bitmap was not released";
    EXPECT_EQ(nullptr, image.PixelAddress(0, 0));
    ExpectEmpty(image);
  }
}

TEST(DibImageTest, ReleaseClearsEverythingAndIsSafeTwice) {
  DibImage image;
  // Releasing an image that never held a bitmap must also be harmless.
  image.Release();
  ExpectEmpty(image);
  ASSERT_EQ(1, image.Create(5, 4, 24, nullptr));
  HGDIOBJ held = image.Handle();
  image.Release();
  EXPECT_EQ(nullptr, image.Handle());
  EXPECT_EQ(0, GetObjectType(held));
  ExpectEmpty(image);
  image.Release();
  EXPECT_EQ(nullptr, image.Handle());
  EXPECT_EQ(nullptr, image.PixelAddress(0, 0));
  ExpectEmpty(image);
}

// ---- StretchCopyTo ----

TEST(DibImageTest, StretchCopyOfEqualSizeDropsTheFourthByte) {
  // With equal sizes there is nothing to average, so both stretch modes must give the same exact
  // pixels.
  for (bool halftone : {false, true}) {
    SCOPED_TRACE(halftone ? "halftone" : "colour on colour");
    DibImage frame;
    DibImage cell;
    ASSERT_EQ(1, frame.Create(7, 5, 32, nullptr));
    ASSERT_EQ(1, cell.Create(7, 5, 24, nullptr));
    FillPattern(frame, 1);
    // Starting from zeros makes a pixel that the copy skipped very unlikely to match the pattern.
    std::memset(cell.Bits(), 0, PixelBytes(cell));
    frame.StretchCopyTo(cell, halftone);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        // The two images need separate offsets because their strides differ: 28 bytes in the
        // frame, and 21 padded to 24 in the cell. Only three bytes are compared, which leaves out
        // the frame's fourth byte and the cell's padding.
        const BYTE* from = frame.Bits() + ByteOffset(frame, x, y);
        const BYTE* to = cell.Bits() + ByteOffset(cell, x, y);
        EXPECT_EQ(0, std::memcmp(from, to, 3));
      }
    }
  }
}

TEST(DibImageTest, StretchCopyScalesToTheDestinationSize) {
  DibImage small;
  DibImage large;
  ASSERT_EQ(1, small.Create(3, 2, 24, nullptr));
  ASSERT_EQ(1, large.Create(6, 4, 24, nullptr));
  FillPattern(small, 2);
  small.StretchCopyTo(large, false);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      // Doubling each side turns every source pixel into a 2 x 2 block, so destination pixel (5,
      // 3) must equal source pixel (2, 1). Exact comparison works because the non-halftone mode
      // repeats pixels and does not blend them.
      EXPECT_EQ(0, std::memcmp(small.Bits() + ByteOffset(small, x / 2, y / 2),
                               large.Bits() + ByteOffset(large, x, y), 3));
    }
  }
}

TEST(DibImageTest, StretchCopyWithAnEmptyImageDoesNothing) {
  DibImage empty;
  DibImage image;
  ASSERT_EQ(1, image.Create(4, 4, 24, nullptr));
  FillPattern(image, 3);
  const std::vector<BYTE> before = Snapshot(image);
  // The empty image is tried as destination and then as source. The first call must not give it a
  // bitmap, and the second must not clear the full one.
  image.StretchCopyTo(empty, false);
  empty.StretchCopyTo(image, true);
  EXPECT_EQ(before, Snapshot(image));
  EXPECT_EQ(nullptr, empty.Handle());
}

// ---- Paste ----

struct PasteArgs {
  int destX;
  int destY;
  int srcX;
  int srcY;
  // A size of 0 stands for the whole source width or height, not for an empty rectangle. A
  // negative size covers nothing.
  int cx;
  int cy;
};

// What a paste must do, pixel by pixel: each destination pixel covered by the requested
// rectangle gets the matching source pixel when that one exists; nothing else changes.
std::vector<BYTE> ReferencePaste(const DibImage& dest, const DibImage& source, const PasteArgs& a) {
  // Starting from the destination's present bytes makes every pixel the loop skips, and all row
  // padding, expected to stay as it is.
  std::vector<BYTE> expected = Snapshot(dest);
  // All positions are 64-bit, since differences such as 0 - INT_MIN do not fit in an int.
  const LONGLONG width = a.cx ? a.cx : source.Width();
  const LONGLONG height = a.cy ? a.cy : source.Height();
  for (LONGLONG y = 0; y < dest.Height(); ++y) {
    for (LONGLONG x = 0; x < dest.Width(); ++x) {
      // Position inside the requested rectangle. With destX -3, destination column 0 has i = 3, so
      // clipping on the left also moves the source start by three columns.
      const LONGLONG i = x - a.destX;
      const LONGLONG j = y - a.destY;
      // A negative width or height makes the upper test true for every position, so nothing is
      // copied.
      if (i < 0 || j < 0 || i >= width || j >= height)
        continue;
      const LONGLONG sx = a.srcX + i;
      const LONGLONG sy = a.srcY + j;
      if (sx < 0 || sy < 0 || sx >= source.Width() || sy >= source.Height())
        continue;
      // One pixel size serves both sides, so this reference holds only for two images of the same
      // depth.
      std::memcpy(&expected[ByteOffset(dest, x, y)], source.Bits() + ByteOffset(source, sx, sy),
                  dest.BytesPerPixel());
    }
  }
  return expected;
}

class PasteTest : public testing::Test {
 protected:
  void SetUp() override {
    // Sizes chosen to fill whole pages; odd widths leave row padding that must survive.
    const struct {
      DibImage** image;
      int width;
      int height;
      int bitCount;
    } images[] = {{&dest, 63, 64, 24},  {&small, 42, 32, 24},  {&wide, 170, 8, 24},
                  {&tall, 10, 128, 24}, {&dest32, 32, 32, 32}, {&source32, 16, 64, 32}};
    // Every image gets its own seed, so pixels taken from the wrong image show up as well.
    unsigned seed = 10;
    for (const auto& i : images) {
      *i.image = guarded.Create(i.width, i.height, i.bitCount);
      // A fatal failure here keeps the test body from running, so no test meets a null image
      // pointer.
      ASSERT_NE(nullptr, *i.image) << "no fenced image of " << i.width << " x " << i.height;
      FillPattern(**i.image, seed++);
    }
  }

  // Pastes and compares every byte of the destination with the reference; the source must
  // come through untouched.
  void CheckPaste(DibImage& target, const DibImage& source, const PasteArgs& a) {
    // Must be worked out before the paste, because the target is changed in place.
    const std::vector<BYTE> expected = ReferencePaste(target, source, a);
    const std::vector<BYTE> sourceBefore = Snapshot(source);
    target.Paste(a.destX, a.destY, source, a.srcX, a.srcY, a.cx, a.cy);
    const std::vector<BYTE> got = Snapshot(target);
    size_t mismatches = 0;
    size_t first = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      // The counter goes up only for differing bytes, and it is still 0 at the first of them, so
      // only that offset is recorded.
      if (got[i] != expected[i] && mismatches++ == 0)
        first = i;
    }
    EXPECT_EQ(0u, mismatches) << "first wrong byte at offset " << first << " (row from bottom "
                              << first / target.Stride() << ")";
    // Compares the padding of the source too, and catches a paste with its direction mixed up.
    EXPECT_EQ(sourceBefore, Snapshot(source)) << "the source changed";
  }

  // Owns all the images behind the raw pointers below, which are valid as long as the fixture
  // lives.
  GuardedImages guarded;
  DibImage* dest = nullptr;
  DibImage* small = nullptr;
  DibImage* wide = nullptr;
  DibImage* tall = nullptr;
  DibImage* dest32 = nullptr;
  DibImage* source32 = nullptr;
};

TEST_F(PasteTest, MatchesThePlainCopyForEveryPlacement) {
  struct Case {
    const char* label;
    const DibImage* source;
    PasteArgs args;
  };
  // Two cases traced: tall at (60, -50) fills only columns 60 to 62, and its rows 50 to 113 land
  // on rows 0 to 63. With both starts negative, destination column 0 has i = 5 and takes source
  // column -4 + 5 = 1, while rows 0 to 5 stay unchanged because their source rows are still
  // negative. The extreme values make sums such as start plus size overflow an int.
  const Case cases[] = {
      // Placements the capture worker uses, and the clipping of the destination.
      {"cx and cy 0 copy the whole source", small, {5, 7, 0, 0, 0, 0}},
      {"cell at its place", small, {10, 20, 0, 0, 30, 25}},
      {"destX -3 with cx 10", small, {-3, 4, 0, 0, 10, 5}},
      {"above the destination", small, {2, -6, 0, 0, 8, 10}},
      {"past the right edge", small, {50, 0, 0, 0, 30, 10}},
      {"past the bottom edge", small, {0, 50, 0, 0, 0, 0}},
      {"inner source rectangle", small, {3, 3, 5, 6, 20, 10}},
      {"source wider than the destination", wide, {0, 0, 0, 0, 0, 0}},
      {"source taller than the destination", tall, {60, -50, 0, 0, 0, 0}},
      // Hostile arguments: only the part inside both images may be touched.
      {"negative source x", small, {10, 10, -5, 0, 20, 10}},
      {"negative source y", small, {10, 10, 0, -7, 20, 10}},
      {"rectangle reaching past the source", small, {0, 0, 30, 20, 40, 40}},
      {"cx and cy 0 from inside the source", small, {0, 0, 20, 10, 0, 0}},
      {"source start at the source's edge", small, {0, 0, 42, 32, 5, 5}},
      {"negative cx", small, {10, 10, 0, 0, -5, 10}},
      {"negative cy", small, {10, 10, 0, 0, 5, -10}},
      {"destination start at the right edge", small, {63, 0, 0, 0, 0, 0}},
      {"destination start at the bottom", small, {0, 64, 0, 0, 0, 0}},
      {"largest destination start", small, {INT_MAX, INT_MAX, 0, 0, 0, 0}},
      {"most negative destination start", small, {INT_MIN, INT_MIN, 0, 0, 0, 0}},
      {"most negative destination, largest size",
       small,
       {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX}},
      {"slightly negative destination, largest size", small, {-10, -10, 0, 0, INT_MAX, INT_MAX}},
      {"largest source start", small, {0, 0, INT_MAX, INT_MAX, 10, 10}},
      {"most negative source start", small, {0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"negative source start, largest size", small, {0, 0, -20, -20, INT_MAX, INT_MAX}},
      {"both starts negative", small, {-5, -3, -4, -9, 30, 30}},
      {"largest both ways", wide, {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one destination, so each starts from what the earlier ones left; the check
    // takes a new snapshot every time.
    CheckPaste(*dest, *c.source, c.args);
  }
}

TEST_F(PasteTest, DestXMinusThreeCutsThreePixelsOffEachSourceRow) {
  const std::vector<BYTE> before = Snapshot(*dest);
  // Spells out one clipped placement without the reference function, so a mistake shared by the
  // reference and the paste would still show here.
  dest->Paste(-3, 4, *small, 0, 0, 10, 5);
  for (int y = 4; y < 9; ++y) {
    SCOPED_TRACE(testing::Message() << "row " << y);
    // Of the ten requested columns, source columns 0 to 2 fall left of the destination, and
    // columns 3 to 9 land on 0 to 6: seven pixels of three bytes.
    EXPECT_EQ(0, std::memcmp(dest->Bits() + ByteOffset(*dest, 0, y),
                             small->Bits() + ByteOffset(*small, 3, y - 4), 7 * 3));
    // The source does have a pixel for column 7, so a paste that cut the start but kept the full
    // width of ten would change it.
    EXPECT_EQ(
        0, std::memcmp(dest->Bits() + ByteOffset(*dest, 7, y), &before[ByteOffset(*dest, 7, y)], 3))
        << "an eighth pixel was copied";
  }
}

TEST_F(PasteTest, FourBytePixelsCopyWholePixels) {
  // The second case is cut at the top and on the right: source columns 3 to 14 land on 20 to 31.
  // The last one copies a single pixel, the source's bottom right corner.
  const PasteArgs cases[] = {
      {0, 0, 0, 0, 0, 0}, {20, -10, 3, 5, 0, 0}, {-4, 30, -2, 60, 40, 40}, {8, 8, 15, 63, 1, 1}};
  for (const PasteArgs& a : cases) {
    SCOPED_TRACE(testing::Message() << "at (" << a.destX << ", " << a.destY << ") from (" << a.srcX
                                    << ", " << a.srcY << ")");
    CheckPaste(*dest32, *source32, a);
  }
}

TEST_F(PasteTest, ImagesOfDifferentPixelSizeOrEmptyAreLeftAlone) {
  const std::vector<BYTE> dest24 = Snapshot(*dest);
  const std::vector<BYTE> dest32Before = Snapshot(*dest32);
  // Depths are not converted: a mismatch in either direction must leave the destination byte for
  // byte as it was.
  dest->Paste(0, 0, *source32, 0, 0, 0, 0);
  dest32->Paste(0, 0, *small, 0, 0, 0, 0);
  EXPECT_EQ(dest24, Snapshot(*dest));
  EXPECT_EQ(dest32Before, Snapshot(*dest32));

  DibImage empty;
  dest->Paste(0, 0, empty, 0, 0, 0, 0);
  dest->Paste(0, 0, empty, 0, 0, 5, 5);
  EXPECT_EQ(dest24, Snapshot(*dest));
  // An empty destination must stay empty and not take on a bitmap of the source's size.
  empty.Paste(0, 0, *small, 0, 0, 0, 0);
  EXPECT_EQ(nullptr, empty.Handle());

  // A released image must not be read any more.
  DibImage released;
  ASSERT_EQ(1, released.Create(8, 8, 24, nullptr));
  released.Release();
  dest->Paste(0, 0, released, 0, 0, 0, 0);
  released.Paste(0, 0, *small, 0, 0, 0, 0);
  EXPECT_EQ(dest24, Snapshot(*dest));
}

// ---- Draw ----

// A 32-bit top-down DIB section selected into a memory device context, filled with one colour.
class DrawTarget {
 public:
  // The target is larger than the 100 x 80 test image, so drawing beyond the image's edges shows
  // against the background.
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 100;
  static constexpr DWORD kBackground = 0x00123456;

  // By the time this body runs, the member initialisers have already made the bitmap and set the
  // pixel pointer.
  DrawTarget() { Clear(); }
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  HDC Dc() const { return memory.Dc(); }

  void Clear() {
    for (int i = 0; i < kWidth * kHeight; ++i)
      pixels[i] = kBackground;
  }
  DWORD At(int x, int y) const {
    // GDI may queue drawing calls, so the queue has to be flushed before the bitmap's memory is
    // read directly.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so the width is also the step between rows. The mask
    // drops the fourth byte, which carries no colour.
    return pixels[y * kWidth + x] & 0x00FFFFFF;
  }
  int RowsTouched() const {
    int rows = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // A row counts once, at its first pixel that differs from the background.
        if (At(x, y) != kBackground) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  }

 private:
  // Makes the bitmap, owned by `bitmap`, for the selection below.
  HGDIOBJ MakeBitmap() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    // A negative height asks for top-down rows, so that row 0 in memory is the top line, as the
    // indexing in At expects.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memoryBits = nullptr;
    bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memoryBits, nullptr, 0));
    pixels = static_cast<DWORD*>(memoryBits);
    return bitmap.Handle();
  }

  // In this order, so the bitmap is put out of the context before either is deleted.
  GdiObject bitmap;
  // Must stay declared before the selection below, whose initialiser sets it through MakeBitmap.
  // Declared after it, this null would overwrite the address.
  DWORD* pixels = nullptr;
  MemoryDc memory;
  // Needs the context to exist already, and creates the bitmap as part of its own initialisation.
  SelectedObject selected{memory.Dc(), MakeBitmap()};
};

// The sizes come before the source start here, unlike in PasteArgs, which matters for the
// brace-initialised cases.
struct DrawArgs {
  int destX;
  int destY;
  int cx;
  int cy;
  int srcX;
  int srcY;
};

DWORD ImageColour(const DibImage& image, LONGLONG x, LONGLONG y) {
  const BYTE* p = image.Bits() + ByteOffset(image, x, y);
  // Blue is stored first, so the result has the form 0x00RRGGBB used by the target: bytes 0x56,
  // 0x34, 0x12 give 0x123456. It works for 24-bit and 32-bit pixels, whose first three bytes have
  // the same order.
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Compares the whole target with what the draw must produce: the requested rectangle of the
// image where it exists, the background everywhere else.
void CheckDraw(DrawTarget& target, const DibImage& image, const DrawArgs& a) {
  // Each check starts from a plain background, so nothing drawn by an earlier case can pass for
  // this one's output.
  target.Clear();
  image.Draw(target.Dc(), a.destX, a.destY, a.cx, a.cy, a.srcX, a.srcY);
  // The same rule as for pasting: 0 means the full image size, and a negative size draws nothing.
  const LONGLONG width = a.cx ? a.cx : image.Width();
  const LONGLONG height = a.cy ? a.cy : image.Height();
  int mismatches = 0;
  for (LONGLONG y = 0; y < DrawTarget::kHeight; ++y) {
    for (LONGLONG x = 0; x < DrawTarget::kWidth; ++x) {
      const LONGLONG i = x - a.destX;
      const LONGLONG j = y - a.destY;
      const LONGLONG sx = a.srcX + i;
      const LONGLONG sy = a.srcY + j;
      DWORD expected = DrawTarget::kBackground;
      if (i >= 0 && j >= 0 && i < width && j < height && sx >= 0 && sy >= 0 && sx < image.Width() &&
          sy < image.Height())
        expected = ImageColour(image, sx, sy);
      const DWORD got = target.At(static_cast<int>(x), static_cast<int>(y));
      // Every mismatch is counted, but only the first three are reported, so a badly misplaced
      // draw does not flood the log.
      if (got != expected && mismatches++ < 3) {
        ADD_FAILURE() << "at (" << x << ", " << y << ") expected " << std::hex << expected
                      << " got " << got;
      }
    }
  }
  EXPECT_EQ(0, mismatches);
}

class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, image.Create(100, 80, 24, nullptr));
    FillPattern(image, 42);
  }
  DibImage image;
  DrawTarget target;
};

TEST_F(DrawTest, PreviewScrollPositionsDrawTheRemainingRows) {
  // Scrolled down 30 rows: cy 0 means the whole height, cut to the 50 rows below srcY.
  target.Clear();
  image.Draw(target.Dc(), 0, 0, 0, 0, 0, 30);
  EXPECT_EQ(50, target.RowsTouched());
  EXPECT_EQ(ImageColour(image, 0, 30), target.At(0, 0));
  // Target row 49 shows image row 30 + 49 = 79, the last one, so row 50 must be background again.
  EXPECT_EQ(ImageColour(image, 99, 79), target.At(99, 49));
  EXPECT_EQ(DrawTarget::kBackground, target.At(0, 50));

  // The top 20 rows only: the source y handed over counts 60 rows up from the bottom.
  target.Clear();
  image.Draw(target.Dc(), 0, 0, 0, 20, 0, 0);
  EXPECT_EQ(20, target.RowsTouched());
  EXPECT_EQ(ImageColour(image, 0, 0), target.At(0, 0));
  EXPECT_EQ(ImageColour(image, 99, 19), target.At(99, 19));
  EXPECT_EQ(DrawTarget::kBackground, target.At(0, 20));
}

TEST_F(DrawTest, MatchesThePlainCopyForEveryPlacement) {
  struct Case {
    const char* label;
    DrawArgs args;
  };
  // In the negative destination with a source offset, target pixel (0, 0) is 10 columns and 5 rows
  // into the rectangle and shows image pixel (30, 15). With the largest sizes, 5 + INT_MAX
  // overflows an int, yet image columns 3 to 99 must still appear at 5 to 101.
  const Case cases[] = {
      {"whole image", {0, 0, 0, 0, 0, 0}},
      {"scrolled 30 rows down", {0, 0, 0, 0, 0, 30}},
      {"top 20 rows", {0, 0, 0, 20, 0, 0}},
      {"scrolled both ways", {0, 0, 100 - 37, 80 - 25, 37, 25}},
      {"inner rectangle at an offset", {10, 5, 30, 20, 4, 6}},
      {"negative destination", {-10, -5, 0, 0, 0, 0}},
      {"negative destination with a source offset", {-10, -5, 40, 30, 20, 10}},
      {"rectangle reaching past the image", {0, 0, 200, 200, 50, 40}},
      // Hostile arguments.
      {"negative source start", {20, 20, 30, 30, -10, -15}},
      {"negative cx", {0, 0, -5, 10, 0, 0}},
      {"negative cy", {0, 0, 10, -5, 0, 0}},
      {"source start past the image", {0, 0, 10, 10, 100, 80}},
      {"largest sizes", {5, 5, INT_MAX, INT_MAX, 3, 3}},
      {"largest source start", {0, 0, 10, 10, INT_MAX, INT_MAX}},
      {"most negative source start", {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
      {"most negative destination", {INT_MIN, INT_MIN, 0, 0, 0, 0}},
      {"most negative destination, largest size", {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0}},
      {"largest destination", {INT_MAX, INT_MAX, 0, 0, 0, 0}},
      {"largest destination, negative source", {INT_MAX, INT_MAX, 0, 0, -50, -50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckDraw(target, image, c.args);
  }
}

TEST_F(DrawTest, FourBytePixelsDrawTheirColour) {
  DibImage frame;
  ASSERT_EQ(1, frame.Create(50, 40, 32, nullptr));
  // The pattern also fills the fourth byte of each pixel, which must not affect the colour drawn.
  FillPattern(frame, 7);
  CheckDraw(target, frame, {3, 4, 0, 0, 5, 6});
}

TEST_F(DrawTest, EmptyAndPalettedImagesDrawNothing) {
  DibImage empty;
  target.Clear();
  empty.Draw(target.Dc(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(0, target.RowsTouched());

  // Without a colour table handed over there is nothing sound to draw from 8-bit pixels.
  DibImage paletted;
  ASSERT_EQ(1, paletted.Create(10, 10, 8, nullptr));
  // Index 1 is black in a table left at its default, so pixels drawn by mistake would differ from
  // the background and be counted.
  std::memset(paletted.Bits(), 1, PixelBytes(paletted));
  paletted.Draw(target.Dc(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(0, target.RowsTouched());
}

// ---- SaveBmp ----

bool FileExists(const char* path) {
  // Also true for a folder, which one of the tests below relies on.
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

class SaveBmpTest : public testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so a leftover file cannot affect the next
  // test's checks.
  void TearDown() override { DeleteFileA(kPath); }
  static constexpr const char* kPath = "dibimage_save.bmp";
};

// 5 x 2 pixels: rows of 15 bytes padded to 16, 32 pixel bytes after the 54 header bytes.
const unsigned char kFiveByTwoHeader[54] = {
    'B',  'M', 0x56, 0, 0, 0,  // file size 86
    0,    0,   0,    0,        // reserved
    0x36, 0,   0,    0,        // pixels at 54
    0x28, 0,   0,    0,        // information header of 40 bytes
    5,    0,   0,    0,        // width
    2,    0,   0,    0,        // height, bottom-up
    1,    0,                   // planes
    24,   0,                   // bits per pixel
    0,    0,   0,    0,        // BI_RGB
    0,    0,   0,    0,        // image size left 0
    96,   0,   0,    0,        // horizontal resolution
    96,   0,   0,    0,        // vertical resolution
    0,    0,   0,    0,        // colours used
    0,    0,   0,    0,        // important colours
};

TEST_F(SaveBmpTest, WritesTheHeaderThenThePixelMemoryAsStored) {
  DibImage image;
  ASSERT_EQ(1, image.Create(5, 2, 24, nullptr));
  FillPattern(image, 5);
  ASSERT_EQ(1, image.SaveBmp(kPath));
  const std::string file = ReadWholeFile(kPath);
  ASSERT_EQ(86u, file.size());
  // Compared byte by byte, so a failure names the header position that is wrong.
  for (size_t i = 0; i < sizeof(kFiveByTwoHeader); ++i) {
    EXPECT_EQ(kFiveByTwoHeader[i], static_cast<unsigned char>(file[i])) << "header byte " << i;
  }
  EXPECT_EQ(0, std::memcmp(image.Bits(), file.data() + 54, 32)) << "pixel block, padding included";
}

TEST_F(SaveBmpTest, ReplacesALongerFileEntirely) {
  // The old content is longer than the 86 bytes to be written, so a save that overwrote without
  // truncating would leave a file of 1000 bytes.
  ASSERT_TRUE(WriteWholeFile(kPath, std::string(1000, 'x')));
  DibImage image;
  ASSERT_EQ(1, image.Create(5, 2, 24, nullptr));
  FillPattern(image, 6);
  ASSERT_EQ(1, image.SaveBmp(kPath));
  const std::string file = ReadWholeFile(kPath);
  ASSERT_EQ(86u, file.size());
  EXPECT_EQ(0, std::memcmp(kFiveByTwoHeader, file.data(), sizeof(kFiveByTwoHeader)));
  EXPECT_EQ(0, std::memcmp(image.Bits(), file.data() + 54, 32));
}

TEST_F(SaveBmpTest, OnlyTwentyFourBitImagesAreWritten) {
  for (int bitCount : {8, 16, 32}) {
    SCOPED_TRACE(testing::Message() << bitCount << " bits");
    DibImage image;
    ASSERT_EQ(1, image.Create(5, 2, bitCount, nullptr));
    EXPECT_EQ(0, image.SaveBmp(kPath));
    // A refused save must not leave an empty or partial file behind either.
    EXPECT_FALSE(FileExists(kPath));
  }
  DibImage empty;
  EXPECT_EQ(0, empty.SaveBmp(kPath));
  EXPECT_FALSE(FileExists(kPath));
}

TEST_F(SaveBmpTest, FileThatCannotBeOpenedFails) {
  DibImage image;
  ASSERT_EQ(1, image.Create(5, 2, 24, nullptr));
  EXPECT_EQ(0, image.SaveBmp("no_such_folder\\sheet.bmp"));
  EXPECT_FALSE(FileExists("no_such_folder"));

  // Held open elsewhere without sharing: the save must fail and leave the file as it was.
  ASSERT_TRUE(WriteWholeFile(kPath, "kept"));
  // A share mode of 0 makes every other attempt to open the file fail while this handle is open.
  HANDLE holder =
      CreateFileA(kPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  EXPECT_EQ(0, image.SaveBmp(kPath));
  // Has to be closed before the file is read back, as the read would be locked out too.
  CloseHandle(holder);
  EXPECT_EQ("kept", ReadWholeFile(kPath));
}

TEST_F(SaveBmpTest, AWriteThatFailsMidwayIsReportedAsFailure) {
  // A pipe whose reader takes the file header and then hangs up: the save opens it as a file,
  // its first write goes through and the later ones fail.
  static constexpr const char* kPipe = "\\\\.\\pipe\\pindarel_dibimage_test";
  // Inbound means that data flows only from the client, here the save, to this end. Only one
  // instance of the pipe may exist.
  HANDLE pipe =
      CreateNamedPipeA(kPipe, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
  // Far more pixels than a pipe holds, so the pixel block cannot slip through before the hang-up.
  DibImage image;
  // Comes to 1000 rows of 3000 bytes, 3,000,000 in all.
  ASSERT_EQ(1, image.Create(1000, 1000, 24, nullptr));
  FillPattern(image, 8);
  std::string received;
  // The reading end needs its own thread, since the save can block in a write until someone reads.
  // The captured variables outlive the thread because it is joined below.
  std::thread reader([&] {
    ConnectNamedPipe(pipe, nullptr);
    char buffer[sizeof(BITMAPFILEHEADER)];
    DWORD got = 0;
    // Each read asks only for the bytes still missing, so exactly one file header is taken even if
    // it arrives in pieces or together with later data.
    while (received.size() < sizeof(buffer) &&
           ReadFile(pipe, buffer, static_cast<DWORD>(sizeof(buffer) - received.size()), &got,
                    nullptr) &&
           got > 0)
      received.append(buffer, got);
    // Disconnecting makes the client's pending and later writes fail. The handle belongs to this
    // thread from here on and is closed here.
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
  });

  const int result = image.SaveBmp(kPipe);
  // Should the save not have connected, release the reader's wait.
  HANDLE nudge =
      CreateFileA(kPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // In the normal course the pipe is already gone and the open fails, which is fine. If it does
  // connect, closing at once ends the reader's loop with a failed read.
  if (nudge != INVALID_HANDLE_VALUE)
    CloseHandle(nudge);
  // Must come before received is examined, because the thread writes to it, and before the thread
  // object is destroyed while still running.
  reader.join();

  EXPECT_EQ(0, result);
  // Separates a failure midway from a save that failed because it never opened the pipe, which
  // would also return 0.
  ASSERT_EQ(sizeof(BITMAPFILEHEADER), received.size()) << "the save never reached the pipe";
  EXPECT_EQ("BM", received.substr(0, 2));
}

// ---- Saving onto a full disk ----

// The test script mounts a 64 KiB file system and names it here.
const char* FullDiskFolder() {
  return std::getenv("PINDAREL_FULL_DISK");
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
  EXPECT_FALSE(FileExists(bmp.c_str()));

  for (int progressive : {0, 1}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::string jpeg = PathOf("full.jpg");
    EXPECT_EQ(0, sheet_.SaveJpeg(jpeg.c_str(), 100, progressive));
    EXPECT_FALSE(FileExists(jpeg.c_str()));
  }

  DibImage small;
  ASSERT_EQ(1, small.Create(20, 20, 24, nullptr));
  FillNoise(small);
  const std::string fits = PathOf("fits.bmp");
  EXPECT_EQ(1, small.SaveBmp(fits.c_str()));
  EXPECT_TRUE(FileExists(fits.c_str()));
  DeleteFileA(fits.c_str());
}

// A released image has neither pixel memory nor geometry: every operation must leave it and
// its partner alone.
TEST(ReleasedImageTest, OperationsLeaveEverythingAlone) {
  constexpr const char* kPath = "dibimage_released.bmp";
  // This test has no fixture to tidy up, so a file left by an earlier run is removed before its
  // absence is checked.
  DeleteFileA(kPath);
  DibImage released;
  // A real bitmap is created first, so the operations would have old sizes and a dangling address
  // to trip over if the release kept them.
  ASSERT_EQ(1, released.Create(64, 48, 24, nullptr));
  released.Release();
  ExpectEmpty(released);

  EXPECT_EQ(0, released.SaveBmp(kPath));
  EXPECT_FALSE(FileExists(kPath));

  DibImage dest;
  ASSERT_EQ(1, dest.Create(16, 12, 24, nullptr));
  FillPattern(dest, 9);
  const std::vector<BYTE> before = Snapshot(dest);
  const HGDIOBJ destHandle = dest.Handle();
  // Tried with a size other than the destination's and then with its own, so both a call that
  // would need a new bitmap and one that could reuse the present one are covered.
  ResampleTo(released, dest, 32, 24);
  ResampleTo(released, dest, 16, 12);
  released.StretchCopyTo(dest, false);
  // An unchanged handle shows that the destination was not recreated, and the snapshot shows that
  // its pixels were not written.
  EXPECT_EQ(destHandle, dest.Handle());
  EXPECT_EQ(before, Snapshot(dest));

  DrawTarget target;
  released.Draw(target.Dc(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(0, target.RowsTouched());
}

}  // namespace
