/*
 * Turns the facts of a movie into the UTF-8 text lines of a sheet's header and fits a line to a
 * pixel width. Lines gathers labelled items, taking the size and rate wording from FileSize and
 * FrameRate, and leaves out those whose value is unknown. Shorten works apart from that: it knows
 * nothing of fonts and relies on the caller's measure callback for each width. Nothing is kept
 * between calls.
 */
#include "sheet/HeaderText.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>

#include "base/ProgramText.h"
#include "sheet/StampText.h"

namespace {

constexpr char kEllipsis[] = "...";
constexpr char kGap[] = "  ";
constexpr int64_t kUnit = 1024;
constexpr int kRateDecimals = 1000;
constexpr int kTextRoom = 64;

// Label and value are joined with nothing between them, so any space or colon there has to come
// from the label text. The gap goes in front of every item but the first.
void AppendItem(std::string& line, const char* label, const std::string& value) {
  if (!line.empty())
    line += kGap;
  line += label;
  line += value;
}

}  // namespace

std::string HeaderText::FileSize(int64_t bytes) {
  char text[kTextRoom];
  if (bytes < kUnit) {
    char number[kTextRoom];
    std::snprintf(number, sizeof(number), "%" PRId64, bytes < 0 ? 0 : bytes);
    std::snprintf(text, sizeof(text), ProgramText::Get(IDS_BYTES), number);
    return text;
  }
  // The limit on unit keeps the index inside the table, so very large sizes stay in TB. For
  // example 10,000,000 bytes become 9765.6, then 9.54 with unit 1, and show as "9.5 MB".
  const char* const units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / kUnit;
  int unit = 0;
  while (value >= kUnit && unit < 3) {
    value /= kUnit;
    ++unit;
  }
  // Three figures at most: "1.2 GB", "12 GB", "350 MB"; rounded down, as a size is never
  // more than the file holds.
  const double shown = value < 10 ? static_cast<int64_t>(value * 10) / 10.0
                                  : static_cast<double>(static_cast<int64_t>(value));
  std::snprintf(text, sizeof(text), value < 10 ? "%.1f %s" : "%.0f %s", shown, units[unit]);
  return text;
}

std::string HeaderText::FrameRate(int numerator, int denominator) {
  if (numerator <= 0 || denominator <= 0)
    return std::string();
  // Thousandths, rounded: 30000/1001 shows as 29.97, 24000/1001 as 23.976.
  const int64_t thousandths =
      (static_cast<int64_t>(numerator) * kRateDecimals + denominator / 2) / denominator;
  char text[kTextRoom];
  std::snprintf(text, sizeof(text), "%" PRId64 ".%03d", thousandths / kRateDecimals,
                static_cast<int>(thousandths % kRateDecimals));
  std::string rate = text;
  // The decimal point stops this loop, so zeros of the whole part survive: "25.000" becomes "25."
  // and then "25", and "100.000" becomes "100".
  while (rate.back() == '0')
    rate.pop_back();
  if (rate.back() == '.')
    rate.pop_back();
  return rate + " fps";
}

std::vector<std::string> HeaderText::Lines(const MovieSummary& summary) {
  std::vector<std::string> lines;
  lines.push_back(summary.fileName);

  std::string facts;
  if (summary.fileBytes >= 0)
    AppendItem(facts, ProgramText::Get(IDS_HEADER_FILE_SIZE), FileSize(summary.fileBytes));
  // The length is added unconditionally, so this line is never empty and the result has two lines,
  // or three when a codec is known.
  AppendItem(facts, ProgramText::Get(IDS_HEADER_LENGTH),
             StampText::Format(summary.duration, StampText::Form::kHoursMinutesSeconds));
  if (summary.width > 0 && summary.height > 0) {
    char size[kTextRoom];
    std::snprintf(size, sizeof(size), "%dx%d", summary.width, summary.height);
    AppendItem(facts, ProgramText::Get(IDS_HEADER_RESOLUTION), size);
  }
  const std::string rate = FrameRate(summary.rateNumerator, summary.rateDenominator);
  if (!rate.empty())
    AppendItem(facts, ProgramText::Get(IDS_HEADER_FRAME_RATE), rate);
  lines.push_back(facts);

  std::string codecs;
  if (!summary.videoCodec.empty())
    AppendItem(codecs, ProgramText::Get(IDS_HEADER_VIDEO), summary.videoCodec);
  if (!summary.audioCodec.empty())
    AppendItem(codecs, ProgramText::Get(IDS_HEADER_AUDIO), summary.audioCodec);
  if (!codecs.empty())
    lines.push_back(codecs);
  return lines;
}

std::string HeaderText::Shorten(const std::string& text, int room, const Measure& measure) {
  const int whole = measure(text.c_str());
  // A negative width means the measuring failed; the text is then not taken as fitting.
  if (whole >= 0 && whole <= room)
    return text;
  const int ellipsis = measure(kEllipsis);
  if (ellipsis < 0 || ellipsis > room)
    return std::string();
  // Where each whole character ends: a UTF-8 character's continuation bytes go with it.
  std::vector<size_t> ends;
  for (size_t at = 0; at < text.size();) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
    ends.push_back(at);
  }
  // The longest start that fits with the ellipsis: widths grow with the length, so halve.
  size_t low = 0;
  size_t high = ends.size();
  while (low < high) {
    // Rounding up keeps middle at 1 or more, so ends[middle - 1] is valid, and makes the loop
    // finish: with low 2 and high 3 it tries 3, where rounding down would try 2 forever.
    const size_t middle = (low + high + 1) / 2;
    const std::string candidate = text.substr(0, ends[middle - 1]) + kEllipsis;
    const int width = measure(candidate.c_str());
    if (width >= 0 && width <= room)
      low = middle;
    else
      high = middle - 1;
  }
  return (low == 0 ? std::string() : text.substr(0, ends[low - 1])) + kEllipsis;
}
