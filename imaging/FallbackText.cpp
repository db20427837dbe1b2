/*
 * Splits text into runs of one font each, then measures or draws them side by side from left to
 * right. SetUp has to succeed first: it fills fonts_ with the caller's font at index 0 and the
 * installed fallbacks after it, whose handles fallbacks_ owns. Measure, Draw and FacesOf all go
 * through Split, which picks a font per character and joins neighbours that agree. Characters
 * stored as surrogate pairs are looked up in FontCharacterMap and, when found, drawn by glyph
 * index.
 */
#include "imaging/FallbackText.h"

#include <cwchar>

#include "base/WideText.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

enum Script { kHangul, kChinese, kSymbols, kLatin, kScriptCount };

struct Face {
  Script script;
  const wchar_t* name;
};

// Within a script, the first face the system has wins.
constexpr Face kFaces[FallbackText::kFaceCount] = {
    {kHangul, L"Malgun Gothic"},
    {kHangul, L"Gulim"},
    {kHangul, L"NanumGothic"},
    {kChinese, L"Microsoft YaHei"},
    {kChinese, L"SimSun"},
    {kChinese, L"WenQuanYi Micro Hei"},
    {kSymbols, L"Segoe UI Symbol"},
    {kSymbols, L"Segoe UI Emoji"},
    {kSymbols, L"Symbola"},
    {kLatin, L"Segoe UI"},
    {kLatin, L"Arial"},
    {kLatin, L"DejaVu Sans"},
};

// Both ends are included, and the ranges do not overlap, so their order does not matter.
struct Range {
  uint32_t first;
  uint32_t last;
  Script script;
};

// What is not listed is Latin (Greek, Cyrillic and the rest go with it).
constexpr Range kRanges[] = {
    {0x1100, 0x11FF, kHangul},    {0x3130, 0x318F, kHangul},  {0xA960, 0xA97F, kHangul},
    {0xAC00, 0xD7FF, kHangul},    {0x2E80, 0x2FFF, kChinese}, {0x3000, 0x312F, kChinese},
    {0x3190, 0x9FFF, kChinese},   {0xF900, 0xFAFF, kChinese}, {0xFF00, 0xFFEF, kChinese},
    {0x20000, 0x3FFFF, kChinese}, {0x2100, 0x2BFF, kSymbols}, {0x1F000, 0x1FBFF, kSymbols},
};

Script ScriptOf(uint32_t point) {
  for (const Range& range : kRanges) {
    if (point >= range.first && point <= range.last)
      return range.script;
  }
  return kLatin;
}

// Marks that draw nothing of their own: where no font has them they are left out rather than
// shown as missing.
bool Invisible(uint32_t point) {
  return (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0x200B && point <= 0x200D) ||
         point == 0x2060 || point == 0xFEFF || (point >= 0xE0100 && point <= 0xE01EF);
}

constexpr WORD kNoGlyph = 0xFFFF;

struct Character {
  uint32_t point;
  size_t unit;  // where it starts in the UTF-16 text
  size_t units;
};

// Joins a high surrogate with the low one behind it: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600, two units long. A surrogate without its partner stays a character of its own.
std::vector<Character> CharactersOf(const std::wstring& text) {
  std::vector<Character> characters;
  for (size_t at = 0; at < text.size();) {
    const wchar_t high = text[at];
    if (high >= 0xD800 && high <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
      const uint32_t point = 0x10000 + ((high - 0xD800u) << 10) + (text[at + 1] - 0xDC00u);
      characters.push_back({point, at, 2});
      at += 2;
    } else {
      characters.push_back({static_cast<uint32_t>(high), at, 1});
      ++at;
    }
  }
  return characters;
}

}  // namespace

// fonts_ holds bare handles to fonts that fallbacks_ owns, so both are emptied together. After a
// failure fonts_ is empty, which Measure and Draw take as not set up.
bool FallbackText::SetUp(HFONT font) {
  fonts_.clear();
  for (GdiObject& fallback : fallbacks_)
    fallback.Release();
  LOGFONTW description;
  const MemoryDc dc;
  if (!font || !dc.Dc() || GetObjectW(font, sizeof(description), &description) == 0)
    return false;
  // A font whose beyondBmp.Read fails is still kept: its map is empty and answers 0, so it serves
  // only characters up to U+FFFF.
  const auto add = [&dc, this](HFONT handle, int script) {
    const SelectedObject selected(dc.Dc(), handle);
    FontFacts facts;
    facts.font = handle;
    facts.script = script;
    wchar_t face[LF_FACESIZE] = {};
    TEXTMETRICW metrics;
    if (!GetTextFaceW(dc.Dc(), LF_FACESIZE, face) || !GetTextMetricsW(dc.Dc(), &metrics))
      return false;
    facts.face = face;
    facts.ascent = metrics.tmAscent;
    facts.beyondBmp.Read(dc.Dc());
    fonts_.push_back(std::move(facts));
    return true;
  };
  if (!add(font, -1))
    return false;
  // Height and weight carry over from the caller's font, but GDI also weighs the character set
  // when matching and could pass over the named face for it.
  description.lfCharSet = DEFAULT_CHARSET;
  for (size_t index = 0; index < kFaceCount; ++index) {
    const Face& face = kFaces[index];
    std::wcsncpy(description.lfFaceName, face.name, LF_FACESIZE - 1);
    description.lfFaceName[LF_FACESIZE - 1] = L'\0';
    fallbacks_[index].Reset(CreateFontIndirectW(&description));
    const HFONT handle = static_cast<HFONT>(fallbacks_[index].Handle());
    // A face the system lacks is quietly replaced by another: keep only the face asked for.
    if (!handle || !add(handle, face.script) || _wcsicmp(fonts_.back().face.c_str(), face.name)) {
      // If add failed, the last entry belongs to an earlier font and has to stay. The caller's
      // font is at index 0, so back() is valid.
      if (handle && fonts_.back().font == handle)
        fonts_.pop_back();
      fallbacks_[index].Release();
    }
  }
  return true;
}

std::vector<FallbackText::Run> FallbackText::Split(HDC dc, const std::wstring& text) const {
  std::vector<Run> runs;
  const std::vector<Character> characters = CharactersOf(text);
  // Each font's glyphs for the text's units, read when first asked.
  std::vector<std::vector<WORD>> glyphs(fonts_.size());
  // Returns 0 for a missing glyph on both routes. GDI is asked once per font for the whole string;
  // if that fails, the font counts as having none of its characters and is not asked again.
  const auto glyphOf = [&](size_t font, const Character& character) -> WORD {
    if (character.units == 2)
      return fonts_[font].beyondBmp.GlyphOf(character.point);
    std::vector<WORD>& units = glyphs[font];
    if (units.empty()) {
      units.assign(text.size(), kNoGlyph);
      const SelectedObject selected(dc, fonts_[font].font);
      if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), units.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        units.assign(text.size(), kNoGlyph);
    }
    const WORD glyph = units[character.unit];
    return glyph == kNoGlyph ? 0 : glyph;
  };
  for (const Character& character : characters) {
    size_t chosen = 0;
    WORD glyph = glyphOf(0, character);
    const int script = ScriptOf(character.point);
    // The character's own script's faces first, then any other.
    for (int pass = 0; pass < 2 && !glyph; ++pass) {
      for (size_t font = 1; font < fonts_.size() && !glyph; ++font) {
        // The first pass takes fonts of the character's script, the second the other fallbacks.
        // chosen moves with each attempt, so it counts only once a glyph is found.
        if ((fonts_[font].script == script) == (pass == 0)) {
          glyph = glyphOf(font, character);
          chosen = font;
        }
      }
    }
    if (!glyph) {
      // Skipping the mark before a run is touched lets the characters on either side share one.
      if (Invisible(character.point))
        continue;
      chosen = 0;  // the caller's font shows it missing, as it would alone
    }
    // By glyph index only what plain text would not find: the characters beyond U+FFFF.
    const bool byGlyph = glyph && character.units == 2;
    // units holds either text or glyph indices, so a change of mode also starts a run: a letter
    // and U+1F600, both in the caller's font, make two runs of font 0.
    if (runs.empty() || runs.back().font != chosen || runs.back().byGlyph != byGlyph)
      runs.push_back({chosen, byGlyph, std::wstring()});
    if (byGlyph)
      runs.back().units.push_back(static_cast<wchar_t>(glyph));
    else
      runs.back().units.append(text, character.unit, character.units);
  }
  return runs;
}

// The caller must have selected the run's font in dc. Glyph indices fit the text buffer because
// wchar_t has 16 bits on Windows, like WORD.
int FallbackText::Width(HDC dc, const Run& run) const {
  SIZE size;
  const int count = static_cast<int>(run.units.size());
  const BOOL measured =
      run.byGlyph
          ? GetTextExtentPointI(dc, reinterpret_cast<WORD*>(const_cast<wchar_t*>(run.units.data())),
                                count, &size)
          : GetTextExtentPoint32W(dc, run.units.c_str(), count, &size);
  return measured ? size.cx : -1;
}

int FallbackText::Measure(HDC dc, const char* text) const {
  if (fonts_.empty() || !dc)
    return -1;
  int width = 0;
  for (const Run& run : Split(dc, WideFromUtf8(text))) {
    const SelectedObject selected(dc, fonts_[run.font].font);
    const int runWidth = Width(dc, run);
    if (runWidth < 0)
      return -1;
    width += runWidth;
  }
  return width;
}

// Each run's top is moved to keep one baseline: with y = 10, a caller's ascent of 20 and a
// fallback's of 24, the run starts at 6 and both baselines lie at 30.
bool FallbackText::Draw(HDC dc, int x, int y, UINT options, const RECT* clip, const char* text)
    const {
  if (fonts_.empty() || !dc)
    return false;
  bool drawn = true;
  for (const Run& run : Split(dc, WideFromUtf8(text))) {
    const FontFacts& font = fonts_[run.font];
    const SelectedObject selected(dc, font.font);
    // Every run on the caller's font's baseline.
    const int top = y + fonts_[0].ascent - font.ascent;
    const UINT runOptions = run.byGlyph ? options | ETO_GLYPH_INDEX : options;
    // The call stands left of && so that a run is still drawn after an earlier one failed.
    drawn = ExtTextOutW(dc, x, top, runOptions, clip, run.units.c_str(),
                        static_cast<UINT>(run.units.size()), nullptr) &&
            drawn;
    const int width = Width(dc, run);
    if (width < 0)
      return false;
    x += width;
  }
  return drawn;
}

std::vector<std::wstring> FallbackText::FacesOf(HDC dc, const char* text) const {
  std::vector<std::wstring> faces;
  if (dc && !fonts_.empty()) {
    for (const Run& run : Split(dc, WideFromUtf8(text)))
      faces.push_back(fonts_[run.font].face);
  }
  return faces;
}
