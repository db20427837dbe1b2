#pragma once

#include "imaging/DisplayFacts.h"

// What the libraries found when they opened a movie, as far as choosing its engine goes.
struct MovieFacts {
  enum class LibraryOpen { kOpened, kNotAMovie, kNoVideo, kFailed };

  LibraryOpen libraryOpen = LibraryOpen::kFailed;
  // An MPEG program or transport stream: no index, so DirectShow seeks only near a moment.
  bool mpegStream = false;
  // A codec and picture format Wine's DirectShow decodes with FFmpeg's own decoders and converts
  // with GStreamer's fast arithmetic (8-bit 4:2:0, limited range, BT.601 or BT.709, progressive).
  bool wineConvertible = false;
  DisplayFacts display;
};

// Where the program runs.
struct PlatformFacts {
  bool underWine = false;
  // A DirectShow call of this process was given up on and may still run: another graph could
  // meet the same fate, or trip over it.
  bool directShowStuck = false;
};

// Which engine reads a movie's pixels, and how the libraries convert them.
enum class EngineChoice {
  // The libraries, with their own conversion (the stream's matrix and range).
  kLibrary,
  // The libraries, converting as Wine's DirectShow does: its very pictures, faster.
  kLibraryLikeWine,
  // The libraries, tone-mapping HDR to SDR.
  kLibraryHdr,
  // DirectShow; the libraries take over where it fails and they opened the movie.
  kDirectShow,
};

// Whether the movie's pictures need something DirectShow does not do for them: HDR, a turn or a
// mirror, pixels that are not square, interlaced fields, full range.
bool NeedsTreatment(const DisplayFacts& display);

// The one place that decides, from the movie's facts and the platform alone.
EngineChoice ChooseEngine(const MovieFacts& movie, const PlatformFacts& platform);
