#include "imaging/DisplayFacts.h"

#include <cmath>

namespace {

// HD by either side: 1280-wide cinemascope as well as 1080-line pictures.
constexpr int kHdWidth = 1280;
constexpr int kSdMostLines = 576;
// Without metadata, HDR movies are taken to be mastered on a 1000-nit display.
constexpr double kDefaultPeakNits = 1000.0;
// A pixel shape beyond this is a damaged stream, not a picture anyone would widen.
constexpr double kWidestShape = 8.0;
// Shapes nearer square than this (NTSC's 10:11 rounds to about 0.4 %) change no pixel count
// worth a different sheet: 1/1000.
constexpr double kSquareTolerance = 0.001;

double ShapeOf(const DisplayFacts& facts) {
  if (facts.sampleAspectNum <= 0 || facts.sampleAspectDen <= 0)
    return 1.0;
  const double shape = static_cast<double>(facts.sampleAspectNum) / facts.sampleAspectDen;
  return (shape > kWidestShape || shape < 1.0 / kWidestShape) ? 1.0 : shape;
}

}  // namespace

ColourMatrix DisplayFacts::EffectiveMatrix() const {
  if (matrix != ColourMatrix::kUnspecified && matrix != ColourMatrix::kOther)
    return matrix;
  return (stored.cx >= kHdWidth || stored.cy > kSdMostLines) ? ColourMatrix::kBt709
                                                             : ColourMatrix::kBt601;
}

double DisplayFacts::PeakNits() const {
  if (maxContentLightNits > 0)
    return maxContentLightNits;
  if (masteringPeakNits > 0)
    return masteringPeakNits;
  return kDefaultPeakNits;
}

bool DisplayFacts::Anamorphic() const {
  return std::fabs(ShapeOf(*this) - 1.0) > kSquareTolerance;
}

SIZE DisplayFacts::ShownSize() const {
  SIZE shown = stored;
  if (Anamorphic()) {
    const long widened = std::lround(stored.cx * ShapeOf(*this));
    shown.cx = widened > 0 ? widened : 1;
  }
  if (orientation.SwapsSides())
    return {shown.cy, shown.cx};
  return shown;
}
