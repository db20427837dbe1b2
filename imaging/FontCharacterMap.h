#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// The glyphs a font has for characters beyond U+FFFF (emoji, rare ideographs), read from its
// 32-bit character map. GetGlyphIndicesW takes one UTF-16 unit at a time and so never finds
// them, and under Wine text drawn with surrogate pairs shows two missing glyphs: such
// characters are drawn by glyph index instead.
class FontCharacterMap {
 public:
  // Reads the map of the font selected into `dc`. False (and no glyphs) when it has none.
  bool Read(HDC dc);
  // The glyph of `codePoint`, 0 when the font has none.
  WORD GlyphOf(uint32_t codePoint) const;

 private:
  struct Group {
    uint32_t first;
    uint32_t last;
    uint32_t firstGlyph;
  };
  std::vector<Group> groups_;
};
