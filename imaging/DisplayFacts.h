#pragma once
#include <windows.h>

#include "imaging/FrameOrientation.h"

// The Y'CbCr matrix a stream names.
enum class ColourMatrix { kUnspecified, kBt601, kBt709, kBt2020, kOther };
// How far the code values reach: limited (16-235 at 8 bits) or full.
enum class ColourRange { kUnspecified, kLimited, kFull };
// How code values turn into light: SDR gamma, or one of the two HDR curves.
enum class ColourTransfer { kSdr, kPq, kHlg };
enum class ColourPrimaries { kUnspecified, kBt709, kBt601, kBt2020, kOther };
// Where a chroma sample sits among the luma samples it serves.
enum class ChromaLocation { kUnspecified, kLeft, kCenter, kTopLeft, kOther };
enum class FieldOrder { kUnknown, kProgressive, kTopFirst, kBottomFirst };

// What a movie's stream says about how its pictures are shown, read once at open. The derived
// answers fill in what the stream leaves unsaid the way players do.
struct DisplayFacts {
  // The picture as stored.
  SIZE stored = {0, 0};
  // The shape of one pixel, width over height; 0 for unknown (square).
  int sampleAspectNum = 0;
  int sampleAspectDen = 0;
  FrameOrientation orientation;
  ColourMatrix matrix = ColourMatrix::kUnspecified;
  ColourRange range = ColourRange::kUnspecified;
  ColourPrimaries primaries = ColourPrimaries::kUnspecified;
  ColourTransfer transfer = ColourTransfer::kSdr;
  ChromaLocation chromaLocation = ChromaLocation::kUnspecified;
  FieldOrder fieldOrder = FieldOrder::kUnknown;
  // HDR metadata, 0 where the stream has none: the mastering display's peak and the brightest
  // pixel of the content (MaxCLL), in nits.
  double masteringPeakNits = 0;
  double maxContentLightNits = 0;

  // The matrix to convert with: the stream's, else BT.709 for HD pictures (at least 1280 wide or
  // taller than 576 lines) and BT.601 for the rest.
  ColourMatrix EffectiveMatrix() const;
  // Limited unless the stream says full.
  bool FullRange() const { return range == ColourRange::kFull; }
  bool IsHdr() const { return transfer != ColourTransfer::kSdr; }
  // The brightest the movie gets, for tone mapping: MaxCLL, else the mastering peak, else 1000.
  double PeakNits() const;
  // Pixels that are not square, within what any player would tell apart.
  bool Anamorphic() const;
  bool Interlaced() const {
    return fieldOrder == FieldOrder::kTopFirst || fieldOrder == FieldOrder::kBottomFirst;
  }
  // The size the picture is shown at: the stored width times the pixel shape (height kept),
  // then turned.
  SIZE ShownSize() const;
};
