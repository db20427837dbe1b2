#include "capture/EngineChoice.h"

EngineChoice ChooseEngine(const MovieFacts& movie) {
  if (movie.libraryOpen == MovieFacts::LibraryOpen::kDamaged)
    return EngineChoice::kNeither;
  if (movie.libraryOpen != MovieFacts::LibraryOpen::kOpened)
    return EngineChoice::kDirectShow;
  return movie.display.IsHdr() ? EngineChoice::kLibraryHdr : EngineChoice::kLibrary;
}
