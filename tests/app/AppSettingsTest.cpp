/*
 * Checks the settings block on its own, without a file or a dialog: its field types while
 * compiling, the rest at run time. The static assertions stop the build when a field changes width
 * or sign, or when the block can be copied. The tests then store values through the fields and
 * read them back: first the state straight after construction, then narrowing to sixteen bits,
 * field order, wide ranges, the option bits, and the extension list filled to its capacity. Apart
 * from the first, which builds a block by hand, the tests that need an object use the fixture's.
 */
#include "app/AppSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "gtest/gtest.h"

namespace {

// Widths and signs the settings file and the dialogs rely on.
static_assert(std::is_same<decltype(AppSettingsBlock::OptionFlags), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::JPEGQuality), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Progress), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::TimeStart), uint32_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::TimeEnd), uint32_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Dir_Flag), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Dir_ExFlag), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Dir_StartNo), int32_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Dir_Col), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Dir_ExtName), TextBuffer>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::PrevWndW), int32_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::PrevWndH), int32_t>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Stamp), bool>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::Header), bool>::value, "");
static_assert(std::is_same<decltype(AppSettingsBlock::SkipBlank), bool>::value, "");
static_assert(!std::is_copy_constructible<AppSettingsBlock>::value, "never copied");
static_assert(!std::is_copy_assignable<AppSettingsBlock>::value, "never copied");

class AppSettingsTest : public testing::Test {
 protected:
  // Built anew for each test, since googletest makes a fixture object per test, so no values carry
  // over from one test to the next.
  AppSettingsBlock settings;
};

TEST_F(AppSettingsTest, ZeroAndEmptyBeforeTheSettingsFileIsRead) {
  // Made over memory full of other bytes, so that a field the constructor skips shows.
  alignas(AppSettingsBlock) unsigned char storage[sizeof(AppSettingsBlock)];
  std::memset(storage, 0xA5, sizeof(storage));
  // No parentheses after the type: with them, a class without a constructor of its own would have
  // its memory zeroed first, and a field left unset would pass unnoticed.
  const AppSettingsBlock* fresh = new (storage) AppSettingsBlock;
  const AppSettingsBlock& s = *fresh;
  EXPECT_EQ(0, s.OptionFlags);
  EXPECT_EQ(0, s.JPEGQuality);
  EXPECT_EQ(0, s.Progress);
  EXPECT_EQ(0u, s.TimeStart);
  EXPECT_EQ(0u, s.TimeEnd);
  EXPECT_EQ(0, s.Dir_Flag);
  EXPECT_EQ(0, s.Dir_ExFlag);
  EXPECT_EQ(0, s.Dir_StartNo);
  EXPECT_EQ(0, s.Dir_Col);
  EXPECT_EQ(0, s.PrevWndW);
  EXPECT_EQ(0, s.PrevWndH);
  EXPECT_FALSE(s.Stamp);
  EXPECT_FALSE(s.Header);
  EXPECT_FALSE(s.SkipBlank);
  EXPECT_EQ(255, s.Dir_ExtName.Capacity());
  EXPECT_EQ(0, s.Dir_ExtName.Length());
  // Placement new has no matching delete, so the destructor is called by hand; the memory itself
  // belongs to the stack.
  fresh->~AppSettingsBlock();
}

TEST_F(AppSettingsTest, SixteenBitFieldsKeepTheLowSixteenBits) {
  struct Row {
    const char* field;
    // A pointer to member lets one loop run the same values through each of the sixteen-bit
    // fields.
    uint16_t AppSettingsBlock::*member;
  };
  const Row rows[] = {
      {"OptionFlags", &AppSettingsBlock::OptionFlags},
      {"JPEGQuality", &AppSettingsBlock::JPEGQuality},
      {"Progress", &AppSettingsBlock::Progress},
      {"Dir_Flag", &AppSettingsBlock::Dir_Flag},
      {"Dir_ExFlag", &AppSettingsBlock::Dir_ExFlag},
      {"Dir_Col", &AppSettingsBlock::Dir_Col},
  };
  struct Value {
    int stored;
    unsigned read;
  };
  // 65621 is a stored quality of 85; 65536 a Dir_Col of 0; -1 reads back without sign.
  const Value values[] = {{65621, 85}, {65536, 0}, {65288, 65288}, {-1, 65535}, {100, 100}};
  for (const Row& row : rows) {
    for (const Value& value : values) {
      SCOPED_TRACE(std::string(row.field) + " = " + std::to_string(value.stored));
      // The cast keeps the value modulo 65536: 65621 - 65536 leaves 85, and -1 becomes 65535.
      settings.*row.member = static_cast<uint16_t>(value.stored);
      unsigned widened = settings.*row.member;
      EXPECT_EQ(value.read, widened);
    }
  }
}

TEST_F(AppSettingsTest, DirFlagAndDirExFlagAreOneConsecutivePair) {
  // Equal offsets mean no padding and no other field between the two, so a field inserted there
  // fails here.
  EXPECT_EQ(offsetof(AppSettingsBlock, Dir_Flag) + sizeof(uint16_t),
            offsetof(AppSettingsBlock, Dir_ExFlag));
}

TEST_F(AppSettingsTest, WideFieldsKeepTheirRangeAndSign) {
  settings.TimeStart = 4294967295u;
  settings.TimeEnd = 3000000000u;
  EXPECT_EQ(4294967295u, settings.TimeStart);
  EXPECT_GT(settings.TimeStart, settings.TimeEnd);  // unsigned: no wrap to negative

  settings.Dir_StartNo = -1;
  EXPECT_LT(settings.Dir_StartNo, 0);
  settings.Dir_StartNo = 2147483647;
  EXPECT_EQ(2147483647, settings.Dir_StartNo);

  settings.PrevWndW = -20;
  // Too big for sixteen bits, where 70000 would come back as 4464.
  settings.PrevWndH = 70000;
  EXPECT_EQ(-20, settings.PrevWndW);
  EXPECT_EQ(70000, settings.PrevWndH);
}

TEST_F(AppSettingsTest, OptionFlagsHighBitsStay) {
  settings.OptionFlags = static_cast<uint16_t>(65288);  // 0xFF08
  // The first toggle sets bit 0, 0xFF08 to 0xFF09, and the second clears it again; the eight high
  // bits, which no named option uses, must come through both.
  settings.OptionFlags ^= kAutoClosePreview;            // a menu toggle
  settings.OptionFlags ^= kAutoClosePreview;
  EXPECT_EQ(65288, settings.OptionFlags);
  EXPECT_TRUE(settings.OptionFlags & kAutoImageName);
  // This option is bit 5, 0x20, which is clear in the low byte 0x08.
  EXPECT_FALSE(settings.OptionFlags & kQuietFolderErrors);
}

TEST_F(AppSettingsTest, OptionBitsAreSixDistinctLowBitsAndTheDefaultIsImageNameOnly) {
  // The order matters: an option's place in the array is the bit number the loop expects of it, so
  // kAutoImageName at index 3 must be 1 << 3 = 8.
  const uint16_t bits[] = {kAutoClosePreview, kStartAfterDrop,   kConfirmOverwrite,
                           kAutoImageName,    kAutoOutputFolder, kQuietFolderErrors};
  unsigned all = 0;
  for (unsigned i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i) {
    SCOPED_TRACE("bit " + std::to_string(i));
    EXPECT_EQ(1u << i, bits[i]);
    all |= bits[i];
  }
  EXPECT_EQ(0x3Fu, all);
  EXPECT_EQ(8, kDefaultOptionFlags);
  EXPECT_EQ(kAutoImageName, kDefaultOptionFlags);
}

TEST_F(AppSettingsTest, ExtensionListHoldsItsCapacityWithoutGrowing) {
  settings.Dir_ExtName.Assign(kDefaultDirExtName);
  EXPECT_STREQ("avi;wmv;asf;mpg;mpeg", settings.Dir_ExtName.Chars());
  // Exactly the capacity, the longest text that must fit; the checks below want it back whole,
  // with the capacity still 255.
  std::string full(255, 'x');
  settings.Dir_ExtName.Assign(full.c_str());
  EXPECT_EQ(255, settings.Dir_ExtName.Capacity());
  EXPECT_EQ(full, settings.Dir_ExtName.Chars());
}

}  // namespace
