#include "imaging/HdrToneMapper.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/DibImage.h"

namespace {

constexpr double kReferenceWhiteNits = 203.0;  // BT.2408's HDR reference white
constexpr double kPqPeakNits = 10000.0;
constexpr double kDefaultPeakNits = 1000.0;
constexpr double kHlgDisplayPeakNits = 1000.0;
constexpr double kHlgSystemGamma = 1.2;   // BT.2100's for a 1000-nit display
constexpr double kSdrDisplayGamma = 2.4;  // BT.1886

// The roll-off starts at 95% of the SDR signal (about 180 nits): the SDR grade below it is kept
// as it is, and reference white still lands at 98% (249 of 255).
constexpr double kKneeSdrSignal = 0.95;

// Soft gamut clipping: a colour's excess is how far it reaches from its luminance towards the
// edge of BT.709 along its own hue line (1 on the edge). Excess up to kGamutKnee is kept; what
// lies between it and kGamutLimit, BT.2020's farthest reach, is squeezed into the rest.
constexpr double kGamutKnee = 0.95;
constexpr double kGamutLimit = 3.0;

// BT.2100 PQ constants.
constexpr double kPqM1 = 2610.0 / 16384.0;
constexpr double kPqM2 = 2523.0 / 4096.0 * 128.0;
constexpr double kPqC1 = 3424.0 / 4096.0;
constexpr double kPqC2 = 2413.0 / 4096.0 * 32.0;
constexpr double kPqC3 = 2392.0 / 4096.0 * 32.0;

// BT.2100 HLG constants.
constexpr double kHlgA = 0.17883277;
constexpr double kHlgB = 0.28466892;
constexpr double kHlgC = 0.55991073;

// BT.2020 luma weights; those of BT.709 give the same luminance from BT.709 values.
constexpr float kRed2020 = 0.2627f;
constexpr float kBlue2020 = 0.0593f;
constexpr float kGreen2020 = 1.0f - kRed2020 - kBlue2020;
constexpr float kRed709 = 0.2126f;
constexpr float kGreen709 = 0.7152f;
constexpr float kBlue709 = 0.0722f;

// Linear BT.2020 to linear BT.709 (BT.2087), from the primaries and D65.
constexpr float k2020To709[3][3] = {
    {1.660491f, -0.587641f, -0.072850f},
    {-0.124550f, 1.132900f, -0.008349f},
    {-0.018151f, -0.100579f, 1.118730f},
};

// Signals after the matrix are looked up in steps of 1/65535: finer than any input depth.
constexpr int kSignalSteps = 65535;

// Tables over a float's exponent and top mantissa bits: evenly fine in relative terms, from
// 2^low up to 2^high.
constexpr int kMantissaBits = 10;
constexpr int kMantissaShift = 23 - kMantissaBits;
constexpr int kFloatExponentBias = 127;
constexpr int kToneLowExponent = -1;  // below 0.5 (100 nits) the tone curve is the identity
constexpr int kToneHighExponent = 6;  // above the 49x reference white PQ reaches
constexpr float kToneLow = 0.5f;
constexpr float kToneHigh = 64.0f;
constexpr int kHlgLowExponent = -24;
constexpr int kHlgHighExponent = 1;
constexpr float kHlgLow = 1.0f / (1 << 24);
constexpr int kEncodingLowExponent = -24;  // below 2^-24 the SDR level rounds to 0
constexpr int kEncodingHighExponent = 0;
constexpr float kEncodingLow = 1.0f / (1 << 24);
constexpr float kBelowOne = 1.0f - 1.0f / (1 << 24);  // the largest float below 1

constexpr int kChromaPhases = 4;  // chroma is interpolated in quarters of a sample
constexpr int kLanes = 4;         // pixels converted at once
constexpr int kMaxLevel = 255;

double PqToNits(double signal) {
  const double power = std::pow(std::max(signal, 0.0), 1.0 / kPqM2);
  return kPqPeakNits *
         std::pow(std::max(power - kPqC1, 0.0) / (kPqC2 - kPqC3 * power), 1.0 / kPqM1);
}

double NitsToPq(double nits) {
  const double power = std::pow(std::max(nits, 0.0) / kPqPeakNits, kPqM1);
  return std::pow((kPqC1 + kPqC2 * power) / (1.0 + kPqC3 * power), kPqM2);
}

double HlgToSceneLight(double signal) {
  if (signal <= 0.5)
    return std::max(signal, 0.0) * signal / 3.0;
  return (std::exp((signal - kHlgC) / kHlgA) + kHlgB) / 12.0;
}

// BT.2390's EETF keeps everything below its knee and ends at the target with a Hermite spline;
// the target here is SDR white, 203 nits. A cubic cannot squeeze more than 3 to 1 and stay
// monotonic, which would put the knee near 90 nits and reference white at 90% of the SDR
// signal; so the knee stays high (kKneeSdrSignal) and the roll-off is a rational curve in the
// PQ domain instead: slope 1 at the knee, falling smoothly, reaching the target exactly at the
// source's peak. Above the peak it stays at the target.
struct RollOff {
  double knee;  // all three as PQ signals
  double target;
  double peak;
};

RollOff RollOffTo(double peakNits) {
  return {NitsToPq(kReferenceWhiteNits * std::pow(kKneeSdrSignal, kSdrDisplayGamma)),
          NitsToPq(kReferenceWhiteNits), NitsToPq(peakNits)};
}

double ToneMapNits(double nits, const RollOff& curve) {
  const double signal = NitsToPq(nits);
  if (signal <= curve.knee)
    return nits;
  if (curve.peak <= curve.target)
    return std::min(nits, kReferenceWhiteNits);
  const double squeeze = (curve.peak - curve.knee) / (curve.target - curve.knee);
  const double t = std::min((signal - curve.knee) / (curve.peak - curve.knee), 1.0);
  const double rolled = squeeze * t / (1.0 + (squeeze - 1.0) * t);
  return PqToNits(curve.knee + (curve.target - curve.knee) * rolled);
}

// The gamut squeeze f(e) = knee + x / (1 + (x / scale)^4)^(1/4), x = e - knee, with the scale
// that puts kGamutLimit exactly on the edge.
float InverseSqueezeScale() {
  static const float inverse = static_cast<float>(
      std::pow(std::pow((kGamutLimit - kGamutKnee) / (1.0 - kGamutKnee), 4.0) - 1.0, 0.25) /
      (kGamutLimit - kGamutKnee));
  return inverse;
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

int LogTableSize(int lowExponent, int highExponent) {
  return (highExponent - lowExponent) << kMantissaBits;
}

uint32_t LogTableBase(int lowExponent) {
  return static_cast<uint32_t>(lowExponent + kFloatExponentBias) << kMantissaBits;
}

// The value at which entry `index` starts, plus `fraction` of the entry's width.
double LogTableValue(int index, int lowExponent, double fraction) {
  const uint32_t bits = (LogTableBase(lowExponent) + static_cast<uint32_t>(index))
                        << kMantissaShift;
  const double start = BitsFloat(bits);
  const double width =
      std::ldexp(1.0, static_cast<int>(bits >> 23) - kFloatExponentBias - kMantissaBits);
  return start + fraction * width;
}

// A table holding `size` + 1 values at the entries' starts, read with linear interpolation
// (the low mantissa bits are linear in the value): monotonic samples give a monotonic curve.
// `value` must lie in [2^low, 2^high).
float Interpolated(const std::vector<float>& table, int lowExponent, float value) {
  const uint32_t bits = FloatBits(value);
  const uint32_t index = (bits >> kMantissaShift) - LogTableBase(lowExponent);
  const float fraction =
      static_cast<float>(bits & ((1u << kMantissaShift) - 1)) * (1.0f / (1u << kMantissaShift));
  return table[index] + fraction * (table[index + 1] - table[index]);
}

// BT.2020 Y'CbCr in float (luma 0 to 1, chroma -0.5 to 0.5), each scaled by the signal table's
// steps so that the matrix gives table positions directly.
struct Normalisation {
  float lumaOffset;
  float lumaScale;
  float chromaOffset;
  float chromaScale;
};

Normalisation NormalisationFor(int bitDepth, bool fullRange) {
  const double unit = std::ldexp(1.0, bitDepth - 8);
  const double maxCode = std::ldexp(1.0, bitDepth) - 1.0;
  const double centre = std::ldexp(1.0, bitDepth - 1);
  if (fullRange) {
    return {0.0f, static_cast<float>(kSignalSteps / maxCode), static_cast<float>(centre),
            static_cast<float>(kSignalSteps / maxCode)};
  }
  return {static_cast<float>(16.0 * unit), static_cast<float>(kSignalSteps / (219.0 * unit)),
          static_cast<float>(centre), static_cast<float>(kSignalSteps / (224.0 * unit))};
}

// Which two chroma samples (and the second one's weight in quarters) serve each luma position
// along one direction, with the siting of the first chroma sample at luma 0 or 0.5 behind it.
struct ChromaTap {
  int first;
  int second;
  int weight;
};

std::vector<ChromaTap> ChromaTaps(int lumaCount, int shift, bool cosited) {
  const int chromaCount = (lumaCount + (1 << shift) - 1) >> shift;
  std::vector<ChromaTap> taps(lumaCount);
  for (int n = 0; n < lumaCount; ++n) {
    if (shift == 0) {
      taps[n] = {n, n, 0};
      continue;
    }
    // In quarters of a chroma sample: n / 2 when co-sited, (n - 0.5) / 2 when centred.
    const int quarters = 2 * n - (cosited ? 0 : 1);
    const int first = quarters >= 0 ? quarters / kChromaPhases : -1;
    const int weight = quarters - first * kChromaPhases;
    taps[n] = {std::clamp(first, 0, chromaCount - 1), std::clamp(first + 1, 0, chromaCount - 1),
               weight};
  }
  return taps;
}

template <class Sample>
int SampleAt(const uint8_t* row, int index) {
  Sample sample;
  std::memcpy(&sample, row + static_cast<ptrdiff_t>(index) * sizeof(Sample), sizeof(Sample));
  return sample;
}

const uint8_t* RowOf(const YuvPlanes& planes, int plane, int row) {
  return planes.plane[plane] + static_cast<ptrdiff_t>(planes.pitch[plane]) * row;
}

int PlanesReadable(const YuvPlanes& planes) {
  return planes.plane[0] && planes.plane[1] && planes.plane[2] && planes.width > 0 &&
         planes.height > 0 && planes.bitDepth >= 8 && planes.bitDepth <= 16 &&
         (planes.chromaShiftX == 0 || planes.chromaShiftX == 1) &&
         (planes.chromaShiftY == 0 || planes.chromaShiftY == 1);
}

}  // namespace

void HdrToneMapper::SetUp(HdrTransfer transfer, bool fullRange, double peakNits) {
  transfer_ = transfer;
  fullRange_ = fullRange;
  if (!(peakNits > 0.0))
    peakNits = kDefaultPeakNits;
  peakNits = std::min(peakNits, transfer == HdrTransfer::kHlg ? kHlgDisplayPeakNits : kPqPeakNits);

  signalToLight_.resize(kSignalSteps + 1);
  for (int n = 0; n <= kSignalSteps; ++n) {
    const double signal = static_cast<double>(n) / kSignalSteps;
    signalToLight_[n] =
        static_cast<float>(transfer == HdrTransfer::kPq ? PqToNits(signal) / kReferenceWhiteNits
                                                        : HlgToSceneLight(signal));
  }

  hlgSystemGain_.clear();
  if (transfer == HdrTransfer::kHlg) {
    const int size = LogTableSize(kHlgLowExponent, kHlgHighExponent);
    hlgSystemGain_.resize(size + 1);
    for (int n = 0; n <= size; ++n) {
      const double luminance = LogTableValue(n, kHlgLowExponent, 0.0);
      hlgSystemGain_[n] = static_cast<float>(kHlgDisplayPeakNits / kReferenceWhiteNits *
                                             std::pow(luminance, kHlgSystemGamma - 1.0));
    }
  }

  const RollOff curve = RollOffTo(peakNits);
  const int toneSize = LogTableSize(kToneLowExponent, kToneHighExponent);
  toneCurve_.resize(toneSize + 1);
  for (int n = 0; n <= toneSize; ++n) {
    const double light = LogTableValue(n, kToneLowExponent, 0.0);
    toneCurve_[n] =
        static_cast<float>(ToneMapNits(light * kReferenceWhiteNits, curve) / kReferenceWhiteNits);
  }

  const int encodingSize = LogTableSize(kEncodingLowExponent, kEncodingHighExponent);
  encoding_.resize(encodingSize);
  for (int n = 0; n < encodingSize; ++n) {
    const double light = LogTableValue(n, kEncodingLowExponent, 0.5);
    encoding_[n] =
        static_cast<uint8_t>(std::lround(kMaxLevel * std::pow(light, 1.0 / kSdrDisplayGamma)));
  }
}

float HdrToneMapper::ToneMapped(float maxChannel) const {
  if (maxChannel < kToneLow)
    return maxChannel;
  if (maxChannel >= kToneHigh)
    return toneCurve_.back();
  return Interpolated(toneCurve_, kToneLowExponent, maxChannel);
}

void HdrToneMapper::ConvertPixels(const float* luma,
                                  const float* cb,
                                  const float* cr,
                                  int width,
                                  uint8_t* bgrx) const {
  const __m128 rFromCr = _mm_set1_ps(2.0f * (1.0f - kRed2020));
  const __m128 bFromCb = _mm_set1_ps(2.0f * (1.0f - kBlue2020));
  const __m128 gFromCb = _mm_set1_ps(2.0f * kBlue2020 * (1.0f - kBlue2020) / kGreen2020);
  const __m128 gFromCr = _mm_set1_ps(2.0f * kRed2020 * (1.0f - kRed2020) / kGreen2020);
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 lastStep = _mm_set1_ps(static_cast<float>(kSignalSteps));
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 tiny = _mm_set1_ps(1e-30f);
  const __m128 gamutKnee = _mm_set1_ps(static_cast<float>(kGamutKnee));
  const __m128 inverseSqueezeScale = _mm_set1_ps(InverseSqueezeScale());
  const __m128 encodingLow = _mm_set1_ps(kEncodingLow);
  const __m128 belowOne = _mm_set1_ps(kBelowOne);
  const __m128i encodingBase = _mm_set1_epi32(static_cast<int>(LogTableBase(kEncodingLowExponent)));
  const float* toLight = signalToLight_.data();
  const uint8_t* encoding = encoding_.data();
  const bool hlg = transfer_ == HdrTransfer::kHlg;

  for (int x = 0; x < width; x += kLanes) {
    const __m128 y = _mm_loadu_ps(luma + x);
    const __m128 u = _mm_loadu_ps(cb + x);
    const __m128 v = _mm_loadu_ps(cr + x);
    __m128 signal[3] = {
        _mm_add_ps(y, _mm_mul_ps(rFromCr, v)),
        _mm_sub_ps(_mm_sub_ps(y, _mm_mul_ps(gFromCb, u)), _mm_mul_ps(gFromCr, v)),
        _mm_add_ps(y, _mm_mul_ps(bFromCb, u)),
    };
    alignas(16) int32_t position[3][kLanes];
    for (int c = 0; c < 3; ++c) {
      const __m128 clamped = _mm_min_ps(_mm_max_ps(signal[c], zero), lastStep);
      _mm_store_si128(reinterpret_cast<__m128i*>(position[c]),
                      _mm_cvttps_epi32(_mm_add_ps(clamped, half)));
    }
    alignas(16) float looked[3][kLanes];
    for (int c = 0; c < 3; ++c) {
      for (int lane = 0; lane < kLanes; ++lane)
        looked[c][lane] = toLight[position[c][lane]];
    }
    __m128 light[3] = {_mm_load_ps(looked[0]), _mm_load_ps(looked[1]), _mm_load_ps(looked[2])};

    // The system gamma on each channel, as FFmpeg's zscale applies it both ways: HLG movies made
    // with it keep their colours, where a gain by the luminance alone would wash them out.
    if (hlg) {
      for (__m128& channel : light) {
        alignas(16) float lanes[kLanes];
        _mm_store_ps(lanes, _mm_min_ps(_mm_max_ps(channel, _mm_set1_ps(kHlgLow)), one));
        for (float& lane : lanes)
          lane = Interpolated(hlgSystemGain_, kHlgLowExponent, lane);
        channel = _mm_mul_ps(channel, _mm_load_ps(lanes));
      }
    }

    // Tone mapping by the brightest channel keeps the ratios between the channels.
    const __m128 brightest = _mm_max_ps(_mm_max_ps(light[0], light[1]), light[2]);
    if (_mm_movemask_ps(_mm_cmpge_ps(brightest, _mm_set1_ps(kToneLow)))) {
      alignas(16) float lanes[kLanes];
      _mm_store_ps(lanes, brightest);
      for (float& lane : lanes)
        lane = ToneMapped(lane);
      const __m128 scale = _mm_div_ps(_mm_load_ps(lanes), _mm_max_ps(brightest, tiny));
      for (__m128& channel : light)
        channel = _mm_mul_ps(channel, scale);
    }

    __m128 out[3];
    for (int c = 0; c < 3; ++c) {
      out[c] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(k2020To709[c][0]), light[0]),
                                     _mm_mul_ps(_mm_set1_ps(k2020To709[c][1]), light[1])),
                          _mm_mul_ps(_mm_set1_ps(k2020To709[c][2]), light[2]));
    }

    // Gamut: how far the colour reaches from its luminance towards the edge, below and above.
    const __m128 luminance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(kRed709), out[0]),
                                                   _mm_mul_ps(_mm_set1_ps(kGreen709), out[1])),
                                        _mm_mul_ps(_mm_set1_ps(kBlue709), out[2]));
    const __m128 lowest = _mm_min_ps(_mm_min_ps(out[0], out[1]), out[2]);
    const __m128 highest = _mm_max_ps(_mm_max_ps(out[0], out[1]), out[2]);
    // Compared first without dividing: most colours lie well inside.
    const __m128 below = _mm_sub_ps(luminance, lowest);
    const __m128 above = _mm_sub_ps(highest, luminance);
    const __m128 room = _mm_sub_ps(one, luminance);
    const __m128 outside = _mm_or_ps(_mm_cmpgt_ps(below, _mm_mul_ps(gamutKnee, luminance)),
                                     _mm_cmpgt_ps(above, _mm_mul_ps(gamutKnee, room)));
    if (_mm_movemask_ps(outside)) {
      const __m128 excess = _mm_max_ps(_mm_div_ps(below, _mm_max_ps(luminance, tiny)),
                                       _mm_div_ps(above, _mm_max_ps(room, tiny)));
      const __m128 beyond = _mm_max_ps(_mm_sub_ps(excess, gamutKnee), zero);
      const __m128 ratio = _mm_mul_ps(beyond, inverseSqueezeScale);
      const __m128 ratio2 = _mm_mul_ps(ratio, ratio);
      const __m128 root = _mm_sqrt_ps(_mm_sqrt_ps(_mm_add_ps(one, _mm_mul_ps(ratio2, ratio2))));
      const __m128 squeezed = _mm_min_ps(_mm_add_ps(gamutKnee, _mm_div_ps(beyond, root)), one);
      const __m128 keep =
          _mm_or_ps(_mm_and_ps(outside, _mm_div_ps(squeezed, _mm_max_ps(excess, tiny))),
                    _mm_andnot_ps(outside, one));
      for (__m128& channel : out)
        channel = _mm_add_ps(luminance, _mm_mul_ps(keep, _mm_sub_ps(channel, luminance)));
    }

    // Blue, green, red: the table's entries, from the float's exponent and top mantissa bits.
    alignas(16) int32_t entry[3][kLanes];
    for (int c = 0; c < 3; ++c) {
      const __m128 clamped = _mm_min_ps(_mm_max_ps(out[2 - c], encodingLow), belowOne);
      const __m128i bits = _mm_srli_epi32(_mm_castps_si128(clamped), kMantissaShift);
      _mm_store_si128(reinterpret_cast<__m128i*>(entry[c]), _mm_sub_epi32(bits, encodingBase));
    }
    const int count = std::min(kLanes, width - x);
    for (int lane = 0; lane < count; ++lane) {
      uint8_t* pixel = bgrx + 4 * (x + lane);
      pixel[0] = encoding[entry[0][lane]];
      pixel[1] = encoding[entry[1][lane]];
      pixel[2] = encoding[entry[2][lane]];
      pixel[3] = kMaxLevel;
    }
  }
}

template <class Sample>
void HdrToneMapper::ConvertRows(const YuvPlanes& planes, DibImage& image) const {
  const Normalisation scale = NormalisationFor(planes.bitDepth, fullRange_);
  const int width = planes.width;
  const int chromaWidth = (width + (1 << planes.chromaShiftX) - 1) >> planes.chromaShiftX;
  const std::vector<ChromaTap> columns =
      ChromaTaps(width, planes.chromaShiftX, planes.siting != ChromaSiting::kCenter);
  const std::vector<ChromaTap> rows =
      ChromaTaps(planes.height, planes.chromaShiftY, planes.siting == ChromaSiting::kTopLeft);
  // Chroma between two rows, in quarters; then across, in sixteenths.
  std::vector<int> between[2] = {std::vector<int>(chromaWidth), std::vector<int>(chromaWidth)};
  // Whole blocks of lanes; the padding is converted but never stored.
  const int padded = (width + kLanes - 1) / kLanes * kLanes;
  std::vector<float> luma(padded);
  std::vector<float> chroma[2] = {std::vector<float>(padded), std::vector<float>(padded)};
  const float chromaScale = scale.chromaScale / (kChromaPhases * kChromaPhases);
  const float chromaOffset = scale.chromaOffset * scale.chromaScale;

  for (int row = 0; row < planes.height; ++row) {
    const uint8_t* lumaRow = RowOf(planes, 0, row);
    for (int x = 0; x < width; ++x)
      luma[x] = (SampleAt<Sample>(lumaRow, x) - scale.lumaOffset) * scale.lumaScale;
    const ChromaTap& down = rows[row];
    for (int c = 0; c < 2; ++c) {
      const uint8_t* first = RowOf(planes, c + 1, down.first);
      const uint8_t* second = RowOf(planes, c + 1, down.second);
      int* mixed = between[c].data();
      for (int x = 0; x < chromaWidth; ++x) {
        mixed[x] = (kChromaPhases - down.weight) * SampleAt<Sample>(first, x) +
                   down.weight * SampleAt<Sample>(second, x);
      }
      float* across = chroma[c].data();
      for (int x = 0; x < width; ++x) {
        const ChromaTap& tap = columns[x];
        const int sum =
            (kChromaPhases - tap.weight) * mixed[tap.first] + tap.weight * mixed[tap.second];
        across[x] = sum * chromaScale - chromaOffset;
      }
    }
    ConvertPixels(luma.data(), chroma[0].data(), chroma[1].data(), width,
                  image.PixelAddress(0, row));
  }
}

bool HdrToneMapper::Convert(const YuvPlanes& planes, DibImage& image) const {
  if (signalToLight_.empty() || !PlanesReadable(planes) || !image.Bits() ||
      image.BytesPerPixel() != 4 || image.Width() != planes.width ||
      image.Height() != planes.height) {
    return false;
  }
  if (planes.bitDepth > 8)
    ConvertRows<uint16_t>(planes, image);
  else
    ConvertRows<uint8_t>(planes, image);
  return true;
}
