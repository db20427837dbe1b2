#include "sheet/StampText.h"

#include <climits>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace {

constexpr LONGLONG kSecond = 10000000;  // 100-ns units
constexpr LONGLONG kMinute = 60 * kSecond;
constexpr LONGLONG kHour = 60 * kMinute;

struct TimeCase {
  const char* label;
  LONGLONG time;
  const char* full;
  const char* minutes;
};

const TimeCase kTimes[] = {
    {"the first frame", 0, "0:00:00", "0:00"},
    {"just under a second still shows 0", kSecond - 1, "0:00:00", "0:00"},
    {"one second", kSecond, "0:00:01", "0:01"},
    {"seconds are rounded down, as clocks count", kMinute + 5 * kSecond + kSecond - 1, "0:01:05",
     "1:05"},
    {"ten minutes", 10 * kMinute, "0:10:00", "10:00"},
    {"the last second of the first hour", kHour - 1, "0:59:59", "59:59"},
    {"one hour", kHour, "1:00:00", "60:00"},
    {"minutes go on counting past the hour", kHour + 2 * kMinute + 3 * kSecond, "1:02:03", "62:03"},
    {"just under ten hours", 10 * kHour - 1, "9:59:59", "599:59"},
    {"ten hours: the hours take two digits", 10 * kHour, "10:00:00", "600:00"},
    {"a week of recording stays hours", 168 * kHour + 4 * kMinute + 5 * kSecond, "168:04:05",
     "10084:05"},
    {"before the first frame shows 0", -1, "0:00:00", "0:00"},
    {"far before it too", LLONG_MIN, "0:00:00", "0:00"},
    // 922337203685 s: 256204778 hours, 48 minutes, 5 seconds.
    {"the largest time", LLONG_MAX, "256204778:48:05", "15372286728:05"},
};

TEST(StampTextTest, FormatsTimesAsPlayersClocksShowThem) {
  for (const TimeCase& c : kTimes) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.full, StampText::Format(c.time, StampText::Form::kHoursMinutesSeconds));
    EXPECT_EQ(c.minutes, StampText::Format(c.time, StampText::Form::kMinutesSeconds));
  }
}

// A proportional font as GDI measures one: colons narrow, digits 6 pixels, "1" narrower.
constexpr int kColonWidth = 2;
constexpr int kDigitWidth = 6;
constexpr int kOneWidth = 4;

int Measure(const char* text) {
  int width = 0;
  for (const char* c = text; *c; ++c)
    width += *c == ':' ? kColonWidth : *c == '1' ? kOneWidth : kDigitWidth;
  return width;
}

struct FitCase {
  const char* label;
  LONGLONG time;
  int room;
  const char* expected;  // null: no form fits
};

// "1:02:03" is 6 + 2 + 4 + ... = 32 pixels; "62:03" 26; "0:00:00" 34; "0:00" 20.
const FitCase kFits[] = {
    {"room to spare gives the full form", kHour + 2 * kMinute + 3 * kSecond, 200, "1:02:03"},
    {"exactly the full form's width", kHour + 2 * kMinute + 3 * kSecond, 32, "1:02:03"},
    {"a pixel less gives minutes", kHour + 2 * kMinute + 3 * kSecond, 31, "62:03"},
    {"exactly the minutes' width", kHour + 2 * kMinute + 3 * kSecond, 26, "62:03"},
    {"a pixel less gives nothing", kHour + 2 * kMinute + 3 * kSecond, 25, nullptr},
    {"the first frame, full", 0, 34, "0:00:00"},
    {"the first frame, short", 0, 33, "0:00"},
    {"the first frame, nothing", 0, 19, nullptr},
    {"no room at all", 0, 0, nullptr},
    {"negative room", 0, -5, nullptr},
};

TEST(StampTextTest, FitsTheLongestFormTheRoomTakes) {
  for (const FitCase& c : kFits) {
    SCOPED_TRACE(c.label);
    std::string text = "untouched";
    const bool fitted = StampText::Fit(c.time, c.room, Measure, text);
    if (c.expected) {
      EXPECT_TRUE(fitted);
      EXPECT_EQ(c.expected, text);
      EXPECT_LE(Measure(text.c_str()), c.room);
    } else {
      EXPECT_FALSE(fitted);
      EXPECT_EQ("untouched", text);
    }
  }
}

TEST(StampTextTest, AFontThatCannotMeasureGivesNoStamp) {
  std::string text;
  EXPECT_FALSE(StampText::Fit(
      0, 1000, [](const char*) { return -1; }, text));
  StampText::Form form;
  EXPECT_FALSE(StampText::FormFor(
      0, 1000, [](const char*) { return -1; }, form));
}

// A sheet's form is chosen once from the movie's last moment, and must hold for every earlier
// time too: "1:11:11" itself is narrow in this font, "0:58:08" of the same sheet is wider.
TEST(StampTextTest, OneFormForASheetFitsEveryEarlierTime) {
  const LONGLONG latest = kHour + 11 * kMinute + 11 * kSecond;
  const LONGLONG earlier = 58 * kMinute + 8 * kSecond;
  const int latestWidth = Measure("1:11:11");
  const int widestFull = Measure("8:88:88");
  ASSERT_LT(latestWidth, Measure("0:58:08")) << "the font must show the fault";

  StampText::Form form = StampText::Form::kMinutesSeconds;
  ASSERT_TRUE(StampText::FormFor(latest, widestFull, Measure, form));
  EXPECT_EQ(StampText::Form::kHoursMinutesSeconds, form);
  EXPECT_LE(Measure(StampText::Format(earlier, form).c_str()), widestFull);

  // A room of "1:11:11" itself would take that text alone, but not the rest of the sheet.
  std::string alone;
  ASSERT_TRUE(StampText::Fit(latest, latestWidth, Measure, alone));
  EXPECT_EQ("1:11:11", alone);
  EXPECT_FALSE(StampText::FormFor(latest, latestWidth, Measure, form));

  // Between the two, every time of the sheet fits in minutes.
  ASSERT_TRUE(StampText::FormFor(latest, widestFull - 1, Measure, form));
  EXPECT_EQ(StampText::Form::kMinutesSeconds, form);
  EXPECT_LE(Measure(StampText::Format(earlier, form).c_str()), widestFull - 1);
  EXPECT_TRUE(StampText::FormFor(latest, Measure("88:88"), Measure, form));
  EXPECT_FALSE(StampText::FormFor(latest, Measure("88:88") - 1, Measure, form));
}

// Past ten hours the text grows by a digit; a sheet of a long recording is measured by it.
TEST(StampTextTest, LongRecordingsNeedTheRoomOfTheirLongestHour) {
  StampText::Form form;
  EXPECT_TRUE(StampText::FormFor(9 * kHour, Measure("8:88:88"), Measure, form));
  EXPECT_EQ(StampText::Form::kHoursMinutesSeconds, form);
  EXPECT_TRUE(StampText::FormFor(10 * kHour, Measure("8:88:88"), Measure, form));
  EXPECT_EQ(StampText::Form::kMinutesSeconds, form) << "\"10:00:00\" is a digit longer";
}

}  // namespace
