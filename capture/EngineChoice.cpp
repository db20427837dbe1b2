#include "capture/EngineChoice.h"

namespace {

// GStreamer's own guess for an unnamed matrix goes by height alone: BT.709 above 576 lines.
ColourMatrix GStreamerMatrix(const DisplayFacts& display) {
  if (display.matrix != ColourMatrix::kUnspecified)
    return display.matrix;
  return display.stored.cy > 576 ? ColourMatrix::kBt709 : ColourMatrix::kBt601;
}

}  // namespace

bool NeedsTreatment(const DisplayFacts& display) {
  // Wine's DirectShow stretches full range as if it were limited.
  return display.IsHdr() || !display.orientation.IsIdentity() || display.Anamorphic() ||
         display.Interlaced() || display.FullRange();
}

EngineChoice ChooseEngine(const MovieFacts& movie, const PlatformFacts& platform) {
  if (movie.libraryOpen != MovieFacts::LibraryOpen::kOpened)
    return EngineChoice::kDirectShow;
  const DisplayFacts& display = movie.display;
  if (display.IsHdr())
    return EngineChoice::kLibraryHdr;
  // DirectShow seeks MPEG streams only to key frames, and shows none of the treatments.
  if (movie.mpegStream || NeedsTreatment(display))
    return EngineChoice::kLibrary;
  // Wine's pictures are right only where its guess of the matrix is.
  if (platform.underWine && movie.wineConvertible &&
      GStreamerMatrix(display) == display.EffectiveMatrix())
    return EngineChoice::kLibraryLikeWine;
  return platform.directShowStuck ? EngineChoice::kLibrary : EngineChoice::kDirectShow;
}
