#include <windows.h>

#include <string>

#include "app/AppSettings.h"
#include "app/TimeRangeDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/OptionDialogFixture.h"
#include "tests/app/SettingsTestSupport.h"

namespace {

struct Clock {
  std::string hours;
  std::string minutes;
  std::string seconds;
};

Clock StartShown(HWND window) {
  return {ItemText(window, IDC_TIME_START_HOURS), ItemText(window, IDC_TIME_START_MINUTES),
          ItemText(window, IDC_TIME_START_SECONDS)};
}

Clock EndShown(HWND window) {
  return {ItemText(window, IDC_TIME_END_HOURS), ItemText(window, IDC_TIME_END_MINUTES),
          ItemText(window, IDC_TIME_END_SECONDS)};
}

void EnterStart(HWND window, const Clock& clock) {
  SetDlgItemTextA(window, IDC_TIME_START_HOURS, clock.hours.c_str());
  SetDlgItemTextA(window, IDC_TIME_START_MINUTES, clock.minutes.c_str());
  SetDlgItemTextA(window, IDC_TIME_START_SECONDS, clock.seconds.c_str());
}

void EnterEnd(HWND window, const Clock& clock) {
  SetDlgItemTextA(window, IDC_TIME_END_HOURS, clock.hours.c_str());
  SetDlgItemTextA(window, IDC_TIME_END_MINUTES, clock.minutes.c_str());
  SetDlgItemTextA(window, IDC_TIME_END_SECONDS, clock.seconds.c_str());
}

void ExpectClock(const Clock& expected, const Clock& shown) {
  EXPECT_EQ(expected.hours, shown.hours);
  EXPECT_EQ(expected.minutes, shown.minutes);
  EXPECT_EQ(expected.seconds, shown.seconds);
}

TEST_F(OptionDialogsTest, TimeDialogSplitsSecondsIntoHoursMinutesSeconds) {
  struct SplitCase {
    uint32_t seconds;
    Clock shown;
  };
  const SplitCase cases[] = {
      {3725, {"1", "2", "5"}},
      {0, {"0", "0", "0"}},
      {59, {"0", "0", "59"}},
      {3600, {"1", "0", "0"}},
      // Past 2^31: still unsigned.
      {4000000000u, {"1111111", "6", "40"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    settings.TimeStart = c.seconds;
    settings.TimeEnd = c.seconds;
    TimeRangeDialog dialog(settings);
    Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      ExpectClock(c.shown, StartShown(window));
      ExpectClock(c.shown, EndShown(window));
      ClickButton(window, IDOK);
    });
    // OK without changes keeps the values.
    EXPECT_EQ(c.seconds, settings.TimeStart);
    EXPECT_EQ(c.seconds, settings.TimeEnd);
  }
}

TEST_F(OptionDialogsTest, TimeDialogAddsUpWhatWasEnteredOnOk) {
  struct EntryCase {
    const char* label;
    Clock start;
    Clock end;
    uint32_t timeStart;
    uint32_t timeEnd;
  };
  const EntryCase cases[] = {
      {"minutes past 59 add up", {"0", "90", "0"}, {"2", "0", "75"}, 5400, 7275},
      {"empty end means up to the end", {"0", "0", "10"}, {"", "", ""}, 10, 0},
      {"letters count as 0", {"a", "1", "b"}, {"0", "x", "30"}, 60, 30},
      {"an end before the start is kept", {"1", "0", "0"}, {"0", "30", "0"}, 3600, 1800},
      {"the sum wraps as unsigned 32-bit", {"1193047", "0", "0"}, {"0", "0", "0"}, 1904, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    settings.TimeStart = 3725;
    settings.TimeEnd = 99;
    TimeRangeDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      EnterStart(window, c.start);
      EnterEnd(window, c.end);
      ClickButton(window, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(c.timeStart, settings.TimeStart);
    EXPECT_EQ(c.timeEnd, settings.TimeEnd);
  }

  // 5400 seconds open the next time as 1, 30 and 0.
  settings.TimeStart = 5400;
  TimeRangeDialog again(settings);
  Run(again, IDD_TIME_RANGE, [&](HWND window) {
    ExpectClock({"1", "30", "0"}, StartShown(window));
    ClickButton(window, IDCANCEL);
  });
}

TEST_F(OptionDialogsTest, TimeDialogLeftWithoutOkChangesNothing) {
  for (Leave way : kAllWaysOut) {
    SCOPED_TRACE(NameOf(way));
    settings.TimeStart = 3725;
    settings.TimeEnd = 7200;
    TimeRangeDialog dialog(settings);
    const INT_PTR result = Run(dialog, IDD_TIME_RANGE, [&](HWND window) {
      EnterStart(window, {"0", "0", "1"});
      EnterEnd(window, {"", "", ""});
      LeaveWithout(window, way);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(3725u, settings.TimeStart);
    EXPECT_EQ(7200u, settings.TimeEnd);
  }
}

}  // namespace
