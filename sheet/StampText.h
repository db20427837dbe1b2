#pragma once
#include <windows.h>

#include <functional>
#include <string>

// The time a cell's stamp shows: what a player's clock shows for the frame, counted from the
// movie's first frame in whole seconds (the second the frame lies in, as clocks count).
// Hours keep counting past 9 and never turn into days ("10:00:00", "123:04:05"), so a long
// recording reads as one clock; a time before the first frame shows as 0.
class StampText {
 public:
  // From longest to shortest. The short form counts minutes past 59 ("62:03" for 1:02:03), so
  // it keeps the seconds and stays unambiguous at any length.
  enum class Form { kHoursMinutesSeconds, kMinutesSeconds };
  // How many pixels wide the caller's font draws a text; negative when it cannot tell.
  using Measure = std::function<int(const char*)>;

  // `time` in 100-ns units from the movie's first frame.
  static std::string Format(LONGLONG time, Form form);

  // The longest form of `time` at most `room` pixels wide; false when none fits (no stamp).
  static bool Fit(LONGLONG time, int room, const Measure& measure, std::string& text);

  // One form for all the cells of a sheet, so the stamps agree: the longest form in which any
  // time up to `latest` fits in `room`, whichever digits it has. False when none does.
  static bool FormFor(LONGLONG latest, int room, const Measure& measure, Form& form);
};
