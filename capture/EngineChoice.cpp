#include "capture/EngineChoice.h"

EngineChoice ChooseEngine(const MovieFacts& movie) {
  // A movie the libraries read whole and found no video in holds none for DirectShow either.
  if (movie.libraryOpen == MovieFacts::LibraryOpen::kDamaged ||
      movie.libraryOpen == MovieFacts::LibraryOpen::kNoVideo)
    return EngineChoice::kNeither;
  if (movie.libraryOpen != MovieFacts::LibraryOpen::kOpened)
    return EngineChoice::kDirectShow;
  return movie.display.IsHdr() ? EngineChoice::kLibraryHdr : EngineChoice::kLibrary;
}
