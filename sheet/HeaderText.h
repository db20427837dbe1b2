#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sheet/MovieSummary.h"

// The lines of a sheet's header: the file name, then size, length, shown size and frame rate,
// then the codecs. UTF-8.
class HeaderText {
 public:
  // How many pixels wide the caller's font draws a text; negative when it cannot tell.
  using Measure = std::function<int(const char*)>;

  static std::vector<std::string> Lines(const MovieSummary& summary);

  // `text` shortened to at most `room` pixels: whole characters (never half of a two-byte
  // one) followed by "...", or "..." alone; unchanged when it fits. Empty when not even "..."
  // fits.
  static std::string Shorten(const std::string& text, int room, const Measure& measure);

  // "1.2 GB", "350 MB", "12 KB", "800 バイト".
  static std::string FileSize(int64_t bytes);
  // "29.97 fps", "25 fps", "23.976 fps": up to three decimals, trailing zeros dropped.
  static std::string FrameRate(int numerator, int denominator);
};
