#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "imaging/FallbackText.h"
#include "imaging/GdiObject.h"

class DibImage;

// Paints a sheet's header: a dark band across the top with light lines of UTF-8 text in the UI
// font, the first line in bold, what the font lacks in a fallback font (FallbackText). The letters
// follow the sheet's width. Set up once per sheet, then measure the lines (the caller shortens what
// does not fit in Room) and paint.
class HeaderPainter {
 public:
  HeaderPainter() = default;
  HeaderPainter(const HeaderPainter&) = delete;
  HeaderPainter& operator=(const HeaderPainter&) = delete;

  // Makes the fonts for a sheet `sheetWidth` pixels wide. False when none could be made.
  bool SetUp(int sheetWidth);
  // How many pixels wide `text` is on line `line` (the first is bold); -1 before a set-up.
  int Measure(int line, const char* text) const;
  // The widest a line may be.
  int Room() const { return room_; }
  // The band's height for `lineCount` lines; 0 before a set-up.
  int Height(int lineCount) const;
  // Paints the band of `lines` over the top Height(lines.size()) rows of the 24- or 32-bit
  // `sheet`. False, with the sheet untouched, when not set up or the band does not fit.
  bool Paint(DibImage& sheet, const std::vector<std::string>& lines) const;

 private:
  const GdiObject& FontOf(int line) const { return line == 0 ? boldFont_ : font_; }
  const FallbackText& TextOf(int line) const { return line == 0 ? boldText_ : text_; }

  GdiObject font_;
  GdiObject boldFont_;
  FallbackText text_;
  FallbackText boldText_;
  int lineHeight_ = 0;
  int margin_ = 0;
  int room_ = 0;
};
