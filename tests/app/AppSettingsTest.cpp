/*
 * Checks the global AppSettings block: its field types while compiling, and its start values,
 * number ranges, option bits and extension list while running. The tests write to that one global,
 * so the fixture saves it before each test and puts it back afterwards. The start values cannot be
 * read reliably inside a test, since an earlier one may have changed them; an environment copies
 * them into initialState before the first test, and one test then examines that copy.
 */
#include "app/AppSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "gtest/gtest.h"

namespace {

// Widths and signs the settings file and the dialogs rely on.
static_assert(std::is_same<decltype(AppSettings.OptionFlags), uint16_t>::value, "");
// decltype gives the member's declared type, so a field whose width or sign changes stops the
// build here.
static_assert(std::is_same<decltype(AppSettings.JPEGQuality), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Progress), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.TimeStart), uint32_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.TimeEnd), uint32_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Dir_Flag), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Dir_ExFlag), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Dir_StartNo), int32_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Dir_Col), uint16_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.Dir_ExtName), TextBuffer>::value, "");
static_assert(std::is_same<decltype(AppSettings.PrevWndW), int32_t>::value, "");
static_assert(std::is_same<decltype(AppSettings.PrevWndH), int32_t>::value, "");
static_assert(!std::is_copy_constructible<AppSettingsBlock>::value, "one instance, never copied");

// The state the block has before any test (or the settings file) touches it, taken when the
// test run starts, after static initialisation.
struct InitialState {
  // The defaults in this struct are values the checks reject, so a capture that did not happen
  // cannot pass for a block of zeros.
  bool taken = false;
  bool numbersZero = false;
  int extNameCapacity = -1;
  int extNameLength = -1;
};
InitialState initialState;

// GoogleTest runs an environment's SetUp before the first test, which is after the constructors of
// static objects and before a fixture can write to the block.
class InitialStateCapture : public testing::Environment {
 public:
  void SetUp() override {
    const AppSettingsBlock& s = AppSettings;
    initialState.taken = true;
    initialState.numbersZero = s.OptionFlags == 0 && s.JPEGQuality == 0 && s.Progress == 0 &&
                               s.TimeStart == 0 && s.TimeEnd == 0 && s.Dir_Flag == 0 &&
                               s.Dir_ExFlag == 0 && s.Dir_StartNo == 0 && s.Dir_Col == 0 &&
                               s.PrevWndW == 0 && s.PrevWndH == 0;
    initialState.extNameCapacity = s.Dir_ExtName.Capacity();
    initialState.extNameLength = s.Dir_ExtName.Length();
  }
};
// The variable is there so that the registration runs during static initialisation, ahead of
// RUN_ALL_TESTS. GoogleTest takes ownership of the environment and deletes it, so it must not be
// deleted here.
testing::Environment* const initialStateCapture =
    testing::AddGlobalTestEnvironment(new InitialStateCapture);

// Puts the global block back as it was, so other tests in this program see what they expect.
class AppSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_.OptionFlags = AppSettings.OptionFlags;
    saved_.JPEGQuality = AppSettings.JPEGQuality;
    saved_.Progress = AppSettings.Progress;
    saved_.TimeStart = AppSettings.TimeStart;
    saved_.TimeEnd = AppSettings.TimeEnd;
    saved_.Dir_Flag = AppSettings.Dir_Flag;
    saved_.Dir_ExFlag = AppSettings.Dir_ExFlag;
    saved_.Dir_StartNo = AppSettings.Dir_StartNo;
    saved_.Dir_Col = AppSettings.Dir_Col;
    saved_.PrevWndW = AppSettings.PrevWndW;
    saved_.PrevWndH = AppSettings.PrevWndH;
    // A std::string must not be built from a null pointer, so a missing text is saved as an empty
    // one. It is a copy because the tests overwrite the list.
    savedExtName_ = AppSettings.Dir_ExtName.Chars() ? AppSettings.Dir_ExtName.Chars() : "";
  }
  void TearDown() override {
    AppSettings.OptionFlags = saved_.OptionFlags;
    AppSettings.JPEGQuality = saved_.JPEGQuality;
    AppSettings.Progress = saved_.Progress;
    AppSettings.TimeStart = saved_.TimeStart;
    AppSettings.TimeEnd = saved_.TimeEnd;
    AppSettings.Dir_Flag = saved_.Dir_Flag;
    AppSettings.Dir_ExFlag = saved_.Dir_ExFlag;
    AppSettings.Dir_StartNo = saved_.Dir_StartNo;
    AppSettings.Dir_Col = saved_.Dir_Col;
    AppSettings.PrevWndW = saved_.PrevWndW;
    AppSettings.PrevWndH = saved_.PrevWndH;
    AppSettings.Dir_ExtName.Assign(savedExtName_.c_str());
  }

 private:
  // The block cannot be copied as a whole, so its numbers are saved one by one. A number added to
  // the block belongs here, in SetUp and in TearDown too, or a test's change to it would reach
  // later tests.
  struct Numbers {
    uint16_t OptionFlags, JPEGQuality, Progress;
    uint32_t TimeStart, TimeEnd;
    uint16_t Dir_Flag, Dir_ExFlag;
    int32_t Dir_StartNo;
    uint16_t Dir_Col;
    int32_t PrevWndW, PrevWndH;
  };
  Numbers saved_{};
  std::string savedExtName_;
};

TEST_F(AppSettingsTest, ZeroAndEmptyBeforeTheSettingsFileIsRead) {
  // Stops the test at once when nothing was captured, since the checks below would then only
  // report the defaults.
  ASSERT_TRUE(initialState.taken);
  EXPECT_TRUE(initialState.numbersZero);
  EXPECT_EQ(255, initialState.extNameCapacity);
  EXPECT_EQ(0, initialState.extNameLength);
}

TEST_F(AppSettingsTest, SixteenBitFieldsKeepTheLowSixteenBits) {
  struct Row {
    const char* field;
    // A pointer to member lets one loop cover all six fields. Its type admits only uint16_t
    // members, so a field of another width does not compile in the table.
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
      // The cast reduces modulo 65536: 65621 - 65536 = 85, and -1 + 65536 = 65535.
      AppSettings.*row.member = static_cast<uint16_t>(value.stored);
      // Widening shows the sign: a signed 16-bit field holding -1 would arrive here as 4294967295,
      // not 65535.
      unsigned widened = AppSettings.*row.member;
      EXPECT_EQ(value.read, widened);
    }
  }
}

TEST_F(AppSettingsTest, DirFlagAndDirExFlagAreOneConsecutivePair) {
  // Dir_ExFlag has to start exactly two bytes after Dir_Flag; a field or padding between them
  // fails this.
  EXPECT_EQ(offsetof(AppSettingsBlock, Dir_Flag) + sizeof(uint16_t),
            offsetof(AppSettingsBlock, Dir_ExFlag));
}

TEST_F(AppSettingsTest, WideFieldsKeepTheirRangeAndSign) {
  // Both times lie above 2147483647, the largest int32_t.
  AppSettings.TimeStart = 4294967295u;
  AppSettings.TimeEnd = 3000000000u;
  EXPECT_EQ(4294967295u, AppSettings.TimeStart);
  EXPECT_GT(AppSettings.TimeStart, AppSettings.TimeEnd);  // unsigned: no wrap to negative

  AppSettings.Dir_StartNo = -1;
  EXPECT_LT(AppSettings.Dir_StartNo, 0);
  AppSettings.Dir_StartNo = 2147483647;
  EXPECT_EQ(2147483647, AppSettings.Dir_StartNo);

  AppSettings.PrevWndW = -20;
  // More than 16 bits can hold: a field cut to that width would read back 70000 - 65536 = 4464.
  AppSettings.PrevWndH = 70000;
  EXPECT_EQ(-20, AppSettings.PrevWndW);
  EXPECT_EQ(70000, AppSettings.PrevWndH);
}

TEST_F(AppSettingsTest, OptionFlagsHighBitsStay) {
  // Bits 8 to 15 belong to none of the six options, and bit 3 is AutoImageName. The two toggles go
  // from 0xFF08 to 0xFF09 and back, which shows that changing one option leaves the unassigned
  // bits alone.
  AppSettings.OptionFlags = static_cast<uint16_t>(65288);  // 0xFF08
  AppSettings.OptionFlags ^= AutoClosePreview;             // a menu toggle
  AppSettings.OptionFlags ^= AutoClosePreview;
  EXPECT_EQ(65288, AppSettings.OptionFlags);
  EXPECT_TRUE(AppSettings.OptionFlags & AutoImageName);
  EXPECT_FALSE(AppSettings.OptionFlags & QuietFolderErrors);
}

TEST_F(AppSettingsTest, OptionBitsAreSixDistinctLowBitsAndTheDefaultIsImageNameOnly) {
  // The order matters: entry i must be the option with the value 1 << i, from AutoClosePreview = 1
  // to QuietFolderErrors = 32.
  const uint16_t bits[] = {AutoClosePreview, StartAfterDrop,   ConfirmOverwrite,
                           AutoImageName,    AutoOutputFolder, QuietFolderErrors};
  unsigned all = 0;
  for (unsigned i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i) {
    SCOPED_TRACE("bit " + std::to_string(i));
    EXPECT_EQ(1u << i, bits[i]);
    all |= bits[i];
  }
  // 1 + 2 + 4 + 8 + 16 + 32 = 63, so no bit is shared or skipped.
  EXPECT_EQ(0x3Fu, all);
  EXPECT_EQ(8, kDefaultOptionFlags);
  EXPECT_EQ(AutoImageName, kDefaultOptionFlags);
}

TEST_F(AppSettingsTest, ExtensionListHoldsItsCapacityWithoutGrowing) {
  AppSettings.Dir_ExtName.Assign(kDefaultDirExtName);
  EXPECT_STREQ("avi;wmv;asf;mpg;mpeg", AppSettings.Dir_ExtName.Chars());
  // Exactly as long as the capacity: the text must come back whole while the capacity stays at
  // 255, so the terminating zero is not counted in it.
  std::string full(255, 'x');
  AppSettings.Dir_ExtName.Assign(full.c_str());
  EXPECT_EQ(255, AppSettings.Dir_ExtName.Capacity());
  EXPECT_EQ(full, AppSettings.Dir_ExtName.Chars());
}

}  // namespace
