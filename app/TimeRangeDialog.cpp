#include "app/TimeRangeDialog.h"

#include <cstdint>

#include "app/AppSettings.h"
#include "resources/resource.h"

namespace {
constexpr uint32_t kSecondsPerMinute = 60;
constexpr uint32_t kMinutesPerHour = 60;
constexpr uint32_t kSecondsPerHour = kSecondsPerMinute * kMinutesPerHour;

// Hours, minutes and seconds fields of one end of the window.
struct TimeFields {
  int hours;
  int minutes;
  int seconds;
};
constexpr TimeFields kStartFields = {IDC_TIME_START_HOURS, IDC_TIME_START_MINUTES,
                                     IDC_TIME_START_SECONDS};
constexpr TimeFields kEndFields = {IDC_TIME_END_HOURS, IDC_TIME_END_MINUTES, IDC_TIME_END_SECONDS};

void ShowTime(Dialog& dialog, const TimeFields& fields, uint32_t seconds) {
  dialog.SetItemInt(fields.hours, seconds / kSecondsPerHour, FALSE);
  dialog.SetItemInt(fields.minutes, (seconds % kSecondsPerHour) / kSecondsPerMinute, FALSE);
  dialog.SetItemInt(fields.seconds, seconds % kSecondsPerMinute, FALSE);
}

// Minutes and seconds past 59 simply add up; the sum wraps as unsigned 32-bit arithmetic.
// Empty fields and text that is not a number count as 0.
uint32_t ReadTime(const Dialog& dialog, const TimeFields& fields) {
  const uint32_t hours = dialog.GetItemInt(fields.hours, FALSE);
  const uint32_t minutes = dialog.GetItemInt(fields.minutes, FALSE);
  const uint32_t seconds = dialog.GetItemInt(fields.seconds, FALSE);
  return (hours * kMinutesPerHour + minutes) * kSecondsPerMinute + seconds;
}
}  // namespace

bool TimeRangeDialog::OnInitDialog(LRESULT*) {
  ShowTime(*this, kStartFields, Settings().TimeStart);
  ShowTime(*this, kEndFields, Settings().TimeEnd);
  return true;
}

void TimeRangeDialog::Store() {
  Settings().TimeStart = ReadTime(*this, kStartFields);
  Settings().TimeEnd = ReadTime(*this, kEndFields);
}
