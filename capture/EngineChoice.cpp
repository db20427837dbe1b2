#include "capture/EngineChoice.h"

EnginePlan ChooseEngine(const MovieFacts& movie) {
  EnginePlan plan;
  switch (movie.libraryOpen) {
    case LibraryOpen::kOpened:
      plan.engine = MovieEngine::kLibav;
      // HDR pictures are never right without their tone mapping.
      if (movie.display.IsHdr())
        plan.conversion = PictureConverter::Way::kHdr;
      break;
    // A movie the libraries read whole and found no video in holds none for DirectShow either.
    case LibraryOpen::kDamaged:
    case LibraryOpen::kNoVideo:
      plan.engine = MovieEngine::kNone;
      break;
    default:
      plan.engine = MovieEngine::kDirectShow;
      break;
  }
  return plan;
}
