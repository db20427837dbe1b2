#pragma once

#include "capture/LibraryOpen.h"
#include "capture/PictureConverter.h"
#include "imaging/DisplayFacts.h"

// What the libraries found when they opened a movie, as far as choosing its engine goes.
struct MovieFacts {
  LibraryOpen libraryOpen = LibraryOpen::kFailed;
  DisplayFacts display;
};

// The engine that reads a movie's pixels; kNone for neither.
enum class MovieEngine { kNone, kDirectShow, kLibav };

// How a movie is read: by which engine and, by the libraries, with which conversion.
struct EnginePlan {
  // kNone: a movie of a container the libraries know, its header broken, or one they found no
  // video in. DirectShow would read garbage from the one for many seconds, if it did not get
  // stuck or crash in it, and find no video in the other.
  MovieEngine engine = MovieEngine::kDirectShow;
  // The libraries' own conversion (the stream's matrix and range), or HDR tone-mapped to SDR.
  PictureConverter::Way conversion = PictureConverter::Way::kLibrary;
};

// The one place that decides, from the movie's facts alone: the libraries read every movie they
// open, on every platform, for they land on the exact frame and show it as the stream says;
// DirectShow reads with whatever filters a system happens to have.
EnginePlan ChooseEngine(const MovieFacts& movie);
