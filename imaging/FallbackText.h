#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/FontCharacterMap.h"
#include "imaging/GdiObject.h"

// Draws and measures UTF-8 text in one font, putting each run of characters the font has no
// glyph for into the first font of a short list that has them: Hangul, Chinese, symbols and
// Latin each have their own faces, those of Windows first, then those Debian installs for
// Wine. Text the font has throughout is one run in it, drawn as ExtTextOutW draws it.
// Measure and Draw split the text alike, so a text shortened by its measure draws as wide.
class FallbackText {
 public:
  FallbackText() = default;
  FallbackText(const FallbackText&) = delete;
  FallbackText& operator=(const FallbackText&) = delete;

  // Makes the fallback fonts the system has, at `font`'s size and weight; `font` stays the
  // caller's and must outlive this. False when `font` cannot be read.
  bool SetUp(HFONT font);
  // How many pixels wide `text` draws; -1 before a set-up or when GDI cannot tell.
  int Measure(HDC dc, const char* text) const;
  // Draws `text` with its top left at (x, y) (the caller's alignment is TA_LEFT | TA_TOP, its
  // colours and background mode stay), with ExtTextOutW's `options` and `clip`.
  bool Draw(HDC dc, int x, int y, UINT options, const RECT* clip, const char* text) const;
  // The face each run of `text` is drawn in, in order, for the tests and a look.
  std::vector<std::wstring> FacesOf(HDC dc, const char* text) const;

  static constexpr size_t kFaceCount = 12;

 private:
  struct Run {
    size_t font;  // into fonts_
    bool byGlyph;
    std::wstring units;  // the characters, or with byGlyph the glyph indices
  };
  struct FontFacts {
    HFONT font = nullptr;
    int ascent = 0;
    int script = -1;  // which faces of the list it is one of; -1 for the caller's font
    std::wstring face;
    FontCharacterMap beyondBmp;
  };

  std::vector<Run> Split(HDC dc, const std::wstring& text) const;
  int Width(HDC dc, const Run& run) const;

  std::array<GdiObject, kFaceCount> fallbacks_;
  std::vector<FontFacts> fonts_;  // the caller's font first, then the fallbacks made
};
