#pragma once

#include "imaging/DisplayFacts.h"

// What the libraries found when they opened a movie, as far as choosing its engine goes.
struct MovieFacts {
  enum class LibraryOpen { kOpened, kNotAMovie, kNoVideo, kDamaged, kFailed };

  LibraryOpen libraryOpen = LibraryOpen::kFailed;
  DisplayFacts display;
};

// Which engine reads a movie's pixels, and how the libraries convert them.
enum class EngineChoice {
  // The libraries, with their own conversion (the stream's matrix and range).
  kLibrary,
  // The libraries, tone-mapping HDR to SDR.
  kLibraryHdr,
  // DirectShow, for what the libraries cannot open.
  kDirectShow,
  // Neither: a movie of a container the libraries know, its header broken, or one they found no
  // video in. DirectShow would read garbage from the one for many seconds, if it did not get
  // stuck or crash in it, and find no video in the other.
  kNeither,
};

// The one place that decides, from the movie's facts alone: the libraries read every movie they
// open, on every platform, for they land on the exact frame and show it as the stream says;
// DirectShow reads with whatever filters a system happens to have.
EngineChoice ChooseEngine(const MovieFacts& movie);
