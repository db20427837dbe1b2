#include "imaging/FallbackText.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/GdiObject.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"
#include "imaging/UiFont.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 48;
constexpr int kTextHeight = 24;
// Unassigned: no font has it, so every font shows its missing glyph for it.
const char kNoCharacter[] = "\u0378";

bool MakeFont(const wchar_t* face, int weight, GdiObject& font) {
  font.Reset(CreateFontW(-kTextHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                         DEFAULT_PITCH, face));
  return font.Handle() != nullptr;
}

bool HasFace(const wchar_t* face) {
  GdiObject font;
  const MemoryDc dc;
  if (!MakeFont(face, FW_NORMAL, font) || !dc.Dc())
    return false;
  const SelectedObject selected(dc.Dc(), font.Handle());
  wchar_t chosen[LF_FACESIZE] = {};
  GetTextFaceW(dc.Dc(), LF_FACESIZE, chosen);
  return _wcsicmp(chosen, face) == 0;
}

// A black 32-bit picture with `draw` run on it in white, transparent, left and top aligned.
template <typename Draw>
std::string Painted(HFONT font, Draw draw) {
  DibImage image;
  if (!image.Create(kWidth, kHeight, 32, nullptr))
    return std::string();
  std::memset(image.Bits(), 0, static_cast<size_t>(image.Stride()) * kHeight);
  const MemoryDc dc;
  const SelectedObject bitmap(dc.Dc(), image.Handle());
  const SelectedObject selected(dc.Dc(), font);
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextColor(dc.Dc(), RGB(255, 255, 255));
  SetTextAlign(dc.Dc(), TA_LEFT | TA_TOP);
  draw(dc.Dc());
  GdiFlush();
  return std::string(reinterpret_cast<const char*>(image.Bits()),
                     static_cast<size_t>(image.Stride()) * kHeight);
}

std::string PaintedFallback(const FallbackText& text, HFONT font, const char* utf8) {
  return Painted(font, [&](HDC dc) { text.Draw(dc, 4, 4, 0, nullptr, utf8); });
}

// The faces Debian installs for Wine (scripts/install-packages.sh); on Windows its own come
// first in the list, and these names are not there.
class FallbackTextTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* face :
         {L"IPAPGothic", L"NanumGothic", L"WenQuanYi Micro Hei", L"Symbola"}) {
      if (!HasFace(face))
        GTEST_SKIP() << Utf8FromWide(face) << " is not installed (scripts/install-packages.sh)";
    }
    // IPA P Gothic by its own name: the UI fonts it stands in for may be linked to others.
    ASSERT_TRUE(MakeFont(L"IPAPGothic", FW_NORMAL, font_));
    ASSERT_TRUE(text_.SetUp(Font()));
  }
  HFONT Font() const { return static_cast<HFONT>(font_.Handle()); }

  GdiObject font_;
  FallbackText text_;
};

// Each run goes to the first face of its script that has it; what the font has stays in it.
TEST_F(FallbackTextTest, RunsTheFontLacksGoToAFaceThatHasThem) {
  struct Case {
    const char* text;
    std::vector<std::wstring> faces;
  };
  const Case cases[] = {
      {"movie.avi", {L"IPAPGothic"}},
      {"波ダッシュ〜と①.mp4", {L"IPAPGothic"}},
      {"Ærøskøbing – “quotes”.mp4", {L"IPAPGothic"}},
      {"café ♡ 한국.mp4", {L"IPAPGothic", L"NanumGothic", L"IPAPGothic"}},
      // 简 is simplified only; 体 is in the Japanese font too.
      {"中文简体 🎬 test.mp4",
       {L"IPAPGothic", L"WenQuanYi Micro Hei", L"IPAPGothic", L"Symbola", L"IPAPGothic"}},
      // A variation selector no font has is left out, not shown missing.
      {"🎬\U000E0100.mp4", {L"Symbola", L"IPAPGothic"}},
  };
  const MemoryDc dc;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.faces, text_.FacesOf(dc.Dc(), row.text));
  }
}

// Where the font lacks a character the painted pixels are neither its missing glyph nor a
// fallback face's: the character itself is drawn. The Hangul and the simplified character are
// exactly what their face draws of them, on the font's baseline.
TEST_F(FallbackTextTest, DrawsTheCharactersTheFontLacks) {
  struct Case {
    const char* character;
    const wchar_t* face;  // null: no plain ExtTextOutW draws it (beyond U+FFFF)
  };
  const Case cases[] = {{"한", L"NanumGothic"}, {"简", L"WenQuanYi Micro Hei"}, {"🎬", nullptr}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.character);
    const std::string drawn = PaintedFallback(text_, Font(), row.character);
    const std::string missing = PaintedFallback(text_, Font(), kNoCharacter);
    const std::string empty = Painted(Font(), [](HDC) {});
    EXPECT_NE(missing, drawn);
    EXPECT_NE(empty, drawn);
    const std::wstring wide = WideFromUtf8(row.character);
    const std::string plain = Painted(Font(), [&](HDC dc) {
      ExtTextOutW(dc, 4, 4, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    });
    EXPECT_NE(plain, drawn) << "drawn as the font's own missing glyph";
    if (!row.face)
      continue;
    GdiObject fallback;
    ASSERT_TRUE(MakeFont(row.face, FW_NORMAL, fallback));
    TEXTMETRICW own;
    TEXTMETRICW other;
    {
      const MemoryDc dc;
      SelectedObject selected(dc.Dc(), Font());
      GetTextMetricsW(dc.Dc(), &own);
    }
    {
      const MemoryDc dc;
      SelectedObject selected(dc.Dc(), fallback.Handle());
      GetTextMetricsW(dc.Dc(), &other);
    }
    const std::string byHand = Painted(static_cast<HFONT>(fallback.Handle()), [&](HDC dc) {
      ExtTextOutW(dc, 4, 4 + own.tmAscent - other.tmAscent, 0, nullptr, wide.c_str(),
                  static_cast<UINT>(wide.size()), nullptr);
    });
    EXPECT_EQ(byHand, drawn);
  }
}

// Measuring splits as drawing does: each run's width adds up, so the next text drawn after it
// lands where the measure said.
TEST_F(FallbackTextTest, MeasuresTheRunsItDraws) {
  const MemoryDc dc;
  const SelectedObject selected(dc.Dc(), Font());
  const char* const texts[] = {"café ♡ 한국", "中文简体 🎬 ", "Ærøskøbing – "};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const int width = text_.Measure(dc.Dc(), text);
    ASSERT_GT(width, 0);
    const std::string joined = text + std::string("|");
    const std::string both = PaintedFallback(text_, Font(), joined.c_str());
    const std::string apart = Painted(Font(), [&](HDC paint) {
      text_.Draw(paint, 4, 4, 0, nullptr, text);
      text_.Draw(paint, 4 + width, 4, 0, nullptr, "|");
    });
    EXPECT_EQ(both, apart);
  }
  EXPECT_EQ(-1, FallbackText().Measure(dc.Dc(), "a"));
}

// Text the UI font has throughout, Japanese or ASCII, draws and measures wide exactly as the
// ANSI calls did when the program's texts were code page 932: the sheets stay the same. (Code
// page 932 has the full-width tilde U+FF5E for its wave dash, not U+301C.)
TEST(FallbackTextUiFont, JapaneseAndAsciiDrawAsTheCodePage932CallsDid) {
  for (const int weight : {FW_NORMAL, FW_BOLD}) {
    GdiObject font;
    ASSERT_TRUE(MakeMessageFont(kTextHeight, weight, font));
    const HFONT handle = static_cast<HFONT>(font.Handle());
    FallbackText text;
    ASSERT_TRUE(text.SetUp(handle));
    for (const char* name : {"movie.avi  1:23:45  1920 x 1080", "ソフト表 第1話.mp4",
                             "波ダッシュ～と①.mp4", "H.264 / AAC  29.97 fps  800 バイト"}) {
      SCOPED_TRACE(name);
      const std::wstring wide = WideFromUtf8(name);
      char cp932[256] = {};
      BOOL lost = FALSE;
      const int bytes = WideCharToMultiByte(932, 0, wide.c_str(), static_cast<int>(wide.size()),
                                            cp932, sizeof(cp932), nullptr, &lost);
      ASSERT_TRUE(bytes > 0 && !lost);
      const std::string before = Painted(handle, [&](HDC dc) {
        const RECT clip = {0, 0, kWidth, kHeight};
        ExtTextOutA(dc, 4, 4, ETO_CLIPPED, &clip, cp932, static_cast<UINT>(bytes), nullptr);
      });
      const std::string now = Painted(handle, [&](HDC dc) {
        const RECT clip = {0, 0, kWidth, kHeight};
        text.Draw(dc, 4, 4, ETO_CLIPPED, &clip, name);
      });
      EXPECT_EQ(before, now);
      const MemoryDc dc;
      const SelectedObject selected(dc.Dc(), handle);
      SIZE size;
      ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), cp932, bytes, &size));
      EXPECT_EQ(size.cx, text.Measure(dc.Dc(), name));
    }
  }
}

}  // namespace
