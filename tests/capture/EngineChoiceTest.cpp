/*
 * Checks ChooseEngine from facts filled in by hand, so no movie is opened and no platform is
 * probed. Small builders pass a MovieFacts by value and return the altered copy, which lets a
 * table row nest them around a plain movie. The rows pair such a movie with the engine expected
 * under Wine and on Windows, and one loop asks for both. The same loop then asks again with
 * DirectShow marked as stuck and derives the expected answer from the usual one.
 */
#include "capture/EngineChoice.h"

#include "gtest/gtest.h"

namespace {

using Open = MovieFacts::LibraryOpen;

// A progressive SDR movie the libraries opened, of the given size, named matrix and shape.
MovieFacts Movie(SIZE stored,
                 bool wineConvertible = true,
                 ColourMatrix matrix = ColourMatrix::kUnspecified) {
  MovieFacts movie;
  movie.libraryOpen = Open::kOpened;
  movie.wineConvertible = wineConvertible;
  movie.display.stored = stored;
  movie.display.matrix = matrix;
  movie.display.fieldOrder = FieldOrder::kProgressive;
  return movie;
}

// Clears wineConvertible as well, so it has to wrap Movie, which sets that flag from its argument.
MovieFacts InMpegStream(MovieFacts movie) {
  movie.mpegStream = true;
  movie.wineConvertible = false;
  return movie;
}

// Replaces whatever matrix Movie was given but leaves mpegStream alone. Hdr(InMpegStream(...))
// therefore carries both facts, and its row expects the HDR engine: the transfer outranks the
// stream.
MovieFacts Hdr(MovieFacts movie, ColourTransfer transfer) {
  movie.display.transfer = transfer;
  movie.display.matrix = ColourMatrix::kBt2020;
  movie.wineConvertible = false;
  return movie;
}

// The stored size stays as it was, so the portrait row is still 1920 x 1080 with one quarter turn.
// wineConvertible stays true too, leaving the orientation alone to rule out kLikeWine.
MovieFacts Turned(MovieFacts movie, int quarterTurns, bool mirrored) {
  movie.display.orientation.quarterTurns = quarterTurns;
  movie.display.orientation.mirrored = mirrored;
  return movie;
}

// The ratio is that of one pixel, not of the picture: 1440 columns at 4:3 are shown 1920 wide.
MovieFacts Shaped(MovieFacts movie, int num, int den) {
  movie.display.sampleAspectNum = num;
  movie.display.sampleAspectDen = den;
  return movie;
}

MovieFacts WithFields(MovieFacts movie, FieldOrder order) {
  movie.display.fieldOrder = order;
  return movie;
}

MovieFacts FullRange(MovieFacts movie) {
  movie.display.range = ColourRange::kFull;
  movie.wineConvertible = false;
  return movie;
}

// The display facts keep their defaults, since a movie that was not opened has none to give.
MovieFacts NotOpened(Open open) {
  MovieFacts movie;
  movie.libraryOpen = open;
  return movie;
}

TEST(EngineChoiceTest, TheMoviesFactsAndThePlatformDecide) {
  struct ChoiceCase {
    const char* name;
    MovieFacts movie;
    // What is chosen under Wine and on Windows.
    EngineChoice wine;
    EngineChoice windows;
  };
  constexpr EngineChoice kLibrary = EngineChoice::kLibrary;
  constexpr EngineChoice kLikeWine = EngineChoice::kLibraryLikeWine;
  constexpr EngineChoice kHdr = EngineChoice::kLibraryHdr;
  constexpr EngineChoice kDirectShow = EngineChoice::kDirectShow;
  const ChoiceCase cases[] = {
      // Plain movies keep the engine they had.
      {"plain MP4", Movie({1280, 720}), kLikeWine, kDirectShow},
      {"MPEG-4 part 2, fields unsaid", WithFields(Movie({352, 198}), FieldOrder::kUnknown),
       kLikeWine, kDirectShow},
      {"a codec Wine converts otherwise", Movie({1280, 720}, false), kDirectShow, kDirectShow},
      {"unnamed 1280 x 544: Wine's guess by height is BT.601", Movie({1280, 544}), kDirectShow,
       kDirectShow},
      {"named 1280 x 544", Movie({1280, 544}, true, ColourMatrix::kBt709), kLikeWine, kDirectShow},
      {"named BT.601 in HD", Movie({1920, 1080}, true, ColourMatrix::kBt601), kLikeWine,
       kDirectShow},
      // No index: DirectShow seeks only near the moment.
      {"transport stream", InMpegStream(Movie({1280, 720})), kLibrary, kLibrary},
      // What DirectShow does not do for a picture.
      {"PQ", Hdr(Movie({3840, 2160}), ColourTransfer::kPq), kHdr, kHdr},
      {"HLG in a transport stream", Hdr(InMpegStream(Movie({1920, 1080})), ColourTransfer::kHlg),
       kHdr, kHdr},
      {"phone portrait", Turned(Movie({1920, 1080}), 1, false), kLibrary, kLibrary},
      {"upside down", Turned(Movie({1920, 1080}), 2, false), kLibrary, kLibrary},
      {"mirrored", Turned(Movie({320, 180}), 0, true), kLibrary, kLibrary},
      {"1440 x 1080 at 4:3 pixels", Shaped(Movie({1440, 1080}), 4, 3), kLibrary, kLibrary},
      {"square pixels said so", Shaped(Movie({1280, 720}), 1, 1), kLikeWine, kDirectShow},
      {"top field first", WithFields(Movie({1920, 1080}, false), FieldOrder::kTopFirst), kLibrary,
       kLibrary},
      {"bottom field first", WithFields(Movie({720, 576}, false), FieldOrder::kBottomFirst),
       kLibrary, kLibrary},
      {"full range", FullRange(Movie({1280, 720}, false, ColourMatrix::kBt709)), kLibrary,
       kLibrary},
      // What the libraries cannot open is DirectShow's to try.
      {"not opened", NotOpened(Open::kFailed), kDirectShow, kDirectShow},
      {"not a movie", NotOpened(Open::kNotAMovie), kDirectShow, kDirectShow},
      {"no video", NotOpened(Open::kNoVideo), kDirectShow, kDirectShow},
  };
  PlatformFacts wine;
  wine.underWine = true;
  // Stands for Windows only as long as underWine is false by default.
  const PlatformFacts windows;
  for (const ChoiceCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.wine, ChooseEngine(row.movie, wine));
    EXPECT_EQ(row.windows, ChooseEngine(row.movie, windows));
    // Once a DirectShow call got stuck, the libraries read whatever they opened.
    const bool opened = row.movie.libraryOpen == Open::kOpened;
    for (const PlatformFacts& platform : {wine, windows}) {
      // A copy, so that the flag does not carry over into the next row's usual choices.
      PlatformFacts stuck = platform;
      stuck.directShowStuck = true;
      const EngineChoice usual = ChooseEngine(row.movie, platform);
      // Only a DirectShow choice for an opened movie changes. The plain MP4 on Windows goes from
      // kDirectShow to kLibrary, but under Wine it stays kLikeWine; a movie that was not opened
      // stays with kDirectShow even when stuck.
      EXPECT_EQ(usual == kDirectShow && opened ? kLibrary : usual, ChooseEngine(row.movie, stuck));
    }
  }
}

}  // namespace
