#include "capture/EngineChoice.h"

#include "gtest/gtest.h"

namespace {

using Open = LibraryOpen;

// A progressive SDR movie the libraries opened, of the given size.
MovieFacts Movie(SIZE stored) {
  MovieFacts movie;
  movie.libraryOpen = Open::kOpened;
  movie.display.stored = stored;
  movie.display.fieldOrder = FieldOrder::kProgressive;
  return movie;
}

MovieFacts Hdr(MovieFacts movie, ColourTransfer transfer) {
  movie.display.transfer = transfer;
  movie.display.matrix = ColourMatrix::kBt2020;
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
  return movie;
}

// The display facts keep their defaults, since a movie that was not opened has none to give.
MovieFacts NotOpened(Open open) {
  MovieFacts movie;
  movie.libraryOpen = open;
  return movie;
}

// Whatever the libraries open they read, on every platform; HDR is tone-mapped; DirectShow gets
// only what they cannot open, unless they know it for a damaged movie.
TEST(EngineChoiceTest, TheLibrariesReadWhatTheyOpenAndDirectShowTheRest) {
  struct ChoiceCase {
    const char* name;
    MovieFacts movie;
    EnginePlan chosen;
  };
  using Way = PictureConverter::Way;
  const EnginePlan kLibrary = {MovieEngine::kLibav, Way::kLibrary};
  const EnginePlan kHdr = {MovieEngine::kLibav, Way::kHdr};
  const EnginePlan kDirectShow = {MovieEngine::kDirectShow, Way::kLibrary};
  const EnginePlan kNeither = {MovieEngine::kNone, Way::kLibrary};
  const ChoiceCase cases[] = {
      {"plain HD", Movie({1280, 720}), kLibrary},
      {"plain SD", Movie({352, 198}), kLibrary},
      {"PQ", Hdr(Movie({3840, 2160}), ColourTransfer::kPq), kHdr},
      {"HLG", Hdr(Movie({1920, 1080}), ColourTransfer::kHlg), kHdr},
      {"phone portrait", Turned(Movie({1920, 1080}), 1, false), kLibrary},
      {"mirrored", Turned(Movie({320, 180}), 0, true), kLibrary},
      {"1440 x 1080 at 4:3 pixels", Shaped(Movie({1440, 1080}), 4, 3), kLibrary},
      {"top field first", WithFields(Movie({1920, 1080}), FieldOrder::kTopFirst), kLibrary},
      {"full range", FullRange(Movie({1280, 720})), kLibrary},
      {"not opened", NotOpened(Open::kFailed), kDirectShow},
      {"not a movie", NotOpened(Open::kNotAMovie), kDirectShow},
      // Sound and no video, or a container they know by its bytes with its header broken:
      // DirectShow is not asked either.
      {"no video", NotOpened(Open::kNoVideo), kNeither},
      {"damaged", NotOpened(Open::kDamaged), kNeither},
  };
  for (const ChoiceCase& row : cases) {
    SCOPED_TRACE(row.name);
    const EnginePlan plan = ChooseEngine(row.movie);
    EXPECT_EQ(row.chosen.engine, plan.engine);
    EXPECT_EQ(row.chosen.conversion, plan.conversion);
  }
}

}  // namespace
