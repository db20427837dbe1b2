#include "sheet/StampText.h"

#include <cstdio>

namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr LONGLONG kSecondsPerMinute = 60;
constexpr LONGLONG kMinutesPerHour = 60;
constexpr StampText::Form kForms[] = {StampText::Form::kHoursMinutesSeconds,
                                      StampText::Form::kMinutesSeconds};
// Enough for the largest time's text, "256204778:48:05".
constexpr int kTextRoom = 32;

bool FitsIn(const std::string& text, int room, const StampText::Measure& measure) {
  const int width = measure(text.c_str());
  return width >= 0 && width <= room;
}

}  // namespace

std::string StampText::Format(LONGLONG time, Form form) {
  // Whole seconds, rounded down: the clock shows 0:00:01 from one second on.
  const LONGLONG seconds = time > 0 ? time / kUnitsPerSecond : 0;
  const LONGLONG minutes = seconds / kSecondsPerMinute;
  char text[kTextRoom];
  if (form == Form::kMinutesSeconds) {
    std::snprintf(text, sizeof(text), "%lld:%02lld", minutes, seconds % kSecondsPerMinute);
  } else {
    std::snprintf(text, sizeof(text), "%lld:%02lld:%02lld", minutes / kMinutesPerHour,
                  minutes % kMinutesPerHour, seconds % kSecondsPerMinute);
  }
  return text;
}

bool StampText::Fit(LONGLONG time, int room, const Measure& measure, std::string& text) {
  for (Form form : kForms) {
    std::string candidate = Format(time, form);
    if (FitsIn(candidate, room, measure)) {
      text = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool StampText::FormFor(LONGLONG latest, int room, const Measure& measure, Form& form) {
  for (Form candidate : kForms) {
    // Earlier times have as many digits or fewer. In a font whose digits differ in width, the
    // widest text of this length has the widest digit everywhere: try each digit throughout.
    const std::string shape = Format(latest, candidate);
    bool fits = true;
    for (char digit = '0'; fits && digit <= '9'; ++digit) {
      std::string text = shape;
      for (char& c : text) {
        if (c != ':')
          c = digit;
      }
      fits = FitsIn(text, room, measure);
    }
    if (fits) {
      form = candidate;
      return true;
    }
  }
  return false;
}
