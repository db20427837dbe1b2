/*
 * Checks the wording that HeaderText makes from a movie's facts and how it shortens a name to a
 * width in pixels. One test fills MovieSummary records and compares the full list of lines, a
 * second calls the size and frame rate formatters directly at their limits, and a third runs
 * Shorten. Shorten gets its text measure from the caller, so the third test passes a simple one
 * and needs no real font.
 */
#include "sheet/HeaderText.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// A font where every byte is 6 pixels wide: a Japanese or Hangul character (three bytes of
// UTF-8) takes 18, an emoji (four) 24.
int SixPerByte(const char* text) {
  // Every width is a multiple of 6, so a room divided by 6 is a budget in bytes: 66 pixels hold 11
  // bytes, 65 only 10.
  return static_cast<int>(std::strlen(text)) * 6;
}

// A whole UTF-8 text: no character cut short at the end.
bool WholeCharacters(const std::string& text) {
  // MB_ERR_INVALID_CHARS makes the conversion return 0 for a sequence cut short. An empty text is
  // let through first, because the function also returns 0 for a length of 0.
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

TEST(HeaderText, LinesTellWhatTheMovieIs) {
  struct Case {
    const char* label;
    MovieSummary summary;
    std::vector<std::string> lines;
  };
  MovieSummary hd;
  hd.fileName = "旅行の記録.mp4";
  // 1.2 x 1073741824 is 1288490188.8; the next whole byte is used, so the size still reads 1.2
  // when rounded down.
  hd.fileBytes = 1288490189;  // 1.2 GiB
  // Durations count 100-nanosecond units. The tenth of a second is dropped from the expected
  // 1:01:01.
  hd.duration = 36611000000;  // 1:01:01.1
  hd.width = 1920;
  hd.height = 1080;
  hd.rateNumerator = 30000;
  hd.rateDenominator = 1001;
  hd.videoCodec = "H.264";
  hd.audioCodec = "AAC";
  MovieSummary silent;
  silent.fileName = "clip.avi";
  silent.fileBytes = 358400;  // 350 KiB
  silent.duration = 20000000;
  silent.width = 352;
  silent.height = 198;
  silent.rateNumerator = 25;
  silent.rateDenominator = 1;
  // With no audio codec set, the last line must hold the video part alone, without an empty sound
  // label.
  silent.videoCodec = "MPEG-4";
  MovieSummary unknown;  // what a movie only DirectShow opens may leave
  unknown.fileName = "old.wmv";
  unknown.fileBytes = 800;
  // Half a second reads 0:00:00, so seconds are cut off and not rounded. The rate and codecs stay
  // unset, which must remove the rate from the second line and drop the third line.
  unknown.duration = 5000000;
  unknown.width = 320;
  unknown.height = 240;
  const Case cases[] = {
      {"HD with sound",
       hd,
       {"旅行の記録.mp4",
        "ファイルサイズ: 1.2 GB  長さ: 1:01:01  解像度: 1920x1080  フレームレート: 29.97 fps",
        "映像: H.264  音声: AAC"}},
      {"no sound track",
       silent,
       {"clip.avi",
        "ファイルサイズ: 350 KB  長さ: 0:00:02  解像度: 352x198  フレームレート: 25 fps",
        "映像: MPEG-4"}},
      {"no rate or codecs known",
       unknown,
       {"old.wmv", "ファイルサイズ: 800 バイト  長さ: 0:00:00  解像度: 320x240"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.lines, HeaderText::Lines(row.summary));
  }
}

TEST(HeaderText, SizesAndRatesReadAsPlayersShowThem) {
  EXPECT_EQ("0 バイト", HeaderText::FileSize(0));
  EXPECT_EQ("1023 バイト", HeaderText::FileSize(1023));
  EXPECT_EQ("1.0 KB", HeaderText::FileSize(1024));
  // 9.99 must not turn into "10.0 MB". Below 10 a unit shows one decimal, from 10 on none.
  EXPECT_EQ("9.9 MB", HeaderText::FileSize(10485759));  // just under 10 MiB, rounded down
  EXPECT_EQ("10 MB", HeaderText::FileSize(10485760));
  EXPECT_EQ("1023 MB", HeaderText::FileSize(1073741823));
  EXPECT_EQ("4.0 TB", HeaderText::FileSize(4398046511104));
  EXPECT_EQ("29.97 fps", HeaderText::FrameRate(30000, 1001));
  // Three decimals at most, with trailing zeros dropped: 24000/1001 gives 23.976, but 60000/1001
  // is 59.940 and reads 59.94.
  EXPECT_EQ("23.976 fps", HeaderText::FrameRate(24000, 1001));
  EXPECT_EQ("59.94 fps", HeaderText::FrameRate(60000, 1001));
  EXPECT_EQ("25 fps", HeaderText::FrameRate(25, 1));
  EXPECT_EQ("0.4 fps", HeaderText::FrameRate(2, 5));
  // A denominator of 0 means the rate is unknown and gives an empty text instead of a division.
  EXPECT_EQ("", HeaderText::FrameRate(0, 0));
}

TEST(HeaderText, LongNamesEndInAnEllipsisAfterWholeCharacters) {
  struct Case {
    const char* label;
    const char* text;
    int room;
    const char* shortened;
  };
  // The mixed name has 72 / 6 = 12 bytes; the ellipsis leaves 9, "ab" and two characters take 8,
  // and a third would need 11.
  const Case cases[] = {
      {"fits as it is", "clip.avi", 48, "clip.avi"},
      {"ASCII cut after whole bytes", "a_long_name.avi", 60, "a_long_..."},
      // 10 bytes of room: "..." takes 3, leaving 7, which would split the third character.
      {"Japanese never cut mid-character", "とても長い名前の動画.mp4", 60, "とて..."},
      {"a mixed name", "ab動画ファイル.mp4", 72, "ab動画..."},
      {"Hangul never cut mid-character", "한국영화.mp4", 60, "한국..."},
      // 11 bytes: two emoji and the ellipsis exactly; one byte less leaves room for one.
      {"emoji to the last byte", "🎬🎬🎬.mp4", 66, "🎬🎬..."},
      {"emoji one byte short", "🎬🎬🎬.mp4", 65, "🎬..."},
      {"room for the ellipsis alone", "動画.mp4", 18, "..."},
      {"no room even for that", "動画.mp4", 17, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    const std::string shortened = HeaderText::Shorten(row.text, row.room, SixPerByte);
    EXPECT_EQ(row.shortened, shortened);
    // These two checks hold for the empty result too: its width is 0 and it counts as whole.
    EXPECT_LE(SixPerByte(shortened.c_str()), row.room);
    EXPECT_TRUE(WholeCharacters(shortened));
  }
}

}  // namespace
