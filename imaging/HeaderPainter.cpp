/*
 * Sizes, measures and paints the lines of text across the top of a sheet. SetUp derives the fonts,
 * line height, margin and room from the sheet's width; Measure, Height and Paint read that state
 * without changing it, so SetUp has to run first. Measure and Paint pick the font by line number
 * in the same way, so text must be measured with the index it will be painted at.
 */
#include "imaging/HeaderPainter.h"

#include <algorithm>

#include "imaging/DibImage.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"
#include "imaging/UiFont.h"

namespace {

// About 60 letters' height across the sheet: legible beside the cells at any sheet size.
constexpr int kSheetWidthPerText = 60;
constexpr int kMinTextHeight = 11;
constexpr int kMaxTextHeight = 40;
constexpr int kTextHeightPerMargin = 2;
constexpr COLORREF kBand = RGB(24, 24, 24);
constexpr COLORREF kText = RGB(235, 235, 235);
constexpr int kMinBytesPerPixel = 3;

}  // namespace

bool HeaderPainter::SetUp(int sheetWidth) {
  font_.Release();
  boldFont_.Release();
  // Zeroed before anything can fail: after an early return lineHeight_ is still 0, so Height gives
  // 0 and Paint refuses.
  lineHeight_ = room_ = margin_ = 0;
  // A width of 1200 gives 20; widths below 660 give 11, those from 2400 up give 40.
  const int height = std::clamp(sheetWidth / kSheetWidthPerText, kMinTextHeight, kMaxTextHeight);
  if (!MakeMessageFont(height, FW_NORMAL, font_) || !MakeMessageFont(height, FW_BOLD, boldFont_) ||
      !text_.SetUp(static_cast<HFONT>(font_.Handle())) ||
      !boldText_.SetUp(static_cast<HFONT>(boldFont_.Handle())))
    return false;
  const MemoryDc dc;
  if (!dc.Dc())
    return false;
  const SelectedObject selected(dc.Dc(), boldFont_.Handle());
  TEXTMETRICW metrics;
  if (!GetTextMetricsW(dc.Dc(), &metrics))
    return false;
  // The bold font's height spaces the regular lines too.
  lineHeight_ = metrics.tmHeight;
  margin_ = std::max(1, height / kTextHeightPerMargin);
  // At width 1200 the margin is 10 and the room 1180.
  room_ = std::max(0, sheetWidth - 2 * margin_);
  return true;
}

int HeaderPainter::Measure(int line, const char* text) const {
  const GdiObject& font = FontOf(line);
  const MemoryDc dc;
  if (!font.Handle() || !dc.Dc())
    return -1;
  const SelectedObject selected(dc.Dc(), font.Handle());
  return TextOf(line).Measure(dc.Dc(), text);
}

int HeaderPainter::Height(int lineCount) const {
  return lineHeight_ > 0 ? lineCount * lineHeight_ + 2 * margin_ : 0;
}

bool HeaderPainter::Paint(DibImage& sheet, const std::vector<std::string>& lines) const {
  const int height = Height(static_cast<int>(lines.size()));
  if (height <= 0 || !sheet.Bits() || sheet.BytesPerPixel() < kMinBytesPerPixel ||
      height > sheet.Height())
    return false;
  const MemoryDc dc;
  if (!dc.Dc())
    return false;
  const SelectedObject bitmap(dc.Dc(), sheet.Handle());
  const RECT band = {0, 0, sheet.Width(), height};
  // Made before the first drawing call, so a failure here leaves the pixels as they were.
  GdiObject brush;
  brush.Reset(CreateSolidBrush(kBand));
  if (!brush.Handle())
    return false;
  FillRect(dc.Dc(), &band, static_cast<HBRUSH>(brush.Handle()));
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextColor(dc.Dc(), kText);
  SetTextAlign(dc.Dc(), TA_LEFT | TA_TOP);
  for (size_t line = 0; line < lines.size(); ++line) {
    const int index = static_cast<int>(line);
    const SelectedObject font(dc.Dc(), FontOf(index).Handle());
    // Clipping is to the band, not to Room: an overlong line runs on through the right margin to
    // the sheet's edge.
    TextOf(index).Draw(dc.Dc(), margin_, margin_ + index * lineHeight_, ETO_CLIPPED, &band,
                       lines[line].c_str());
  }
  // The caller goes on to touch the pixels directly.
  GdiFlush();
  return true;
}
