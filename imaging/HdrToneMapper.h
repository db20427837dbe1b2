#pragma once
#include <cstdint>
#include <vector>

class DibImage;

// Where each chroma sample of a subsampled picture sits against the luma grid. Left is what
// MPEG-2, H.264 and HEVC assume unless the stream says otherwise; top-left is UHD Blu-ray's.
enum class ChromaSiting { kLeft, kCenter, kTopLeft };

// One decoded Y'CbCr picture as planes. Samples of more than 8 bits are 16-bit little-endian
// words (FFmpeg's yuv420p10le and friends); pitches are in bytes and may be any multiple
// (a pitch of twice the row lets a caller hand one field of an interlaced picture).
struct YuvPlanes {
  const uint8_t* plane[3];  // Y, Cb, Cr
  int pitch[3];
  int width;  // luma size
  int height;
  int bitDepth;      // 8..16
  int chromaShiftX;  // 1 for 4:2:0 and 4:2:2, 0 for 4:4:4
  int chromaShiftY;  // 1 for 4:2:0, 0 otherwise
  ChromaSiting siting = ChromaSiting::kLeft;
};

enum class HdrTransfer { kPq, kHlg };

// Turns HDR pictures (BT.2020 non-constant luminance, PQ or HLG) into SDR BT.709 pictures as an
// SDR grade of the same scene would show them. HDR reference white (203 nits, BT.2408) becomes
// SDR white (98% of the signal); levels below about 180 nits are kept, those above roll off in
// the PQ domain up to the movie's peak. Colours outside BT.709 are desaturated towards their
// luminance just enough to fit, with a soft knee starting just inside BT.709's edge, so they keep
// their hue and luminance. The SDR signal is for a BT.1886 display (a 2.4 power), the display an
// SDR grade is judged on. Convert only reads the tables SetUp builds, so one set-up mapper may
// serve several threads.
class HdrToneMapper {
 public:
  // `fullRange`: the stream says full range; else limited (16-235 scaled to the bit depth).
  // `peakNits`: the brightest the movie gets (from its MaxCLL or mastering metadata; the caller
  // passes 1000 when the movie has none). HLG is shown on a 1000-nit display, so its peak is
  // 1000 nits at most.
  void SetUp(HdrTransfer transfer, bool fullRange, double peakNits);
  // Converts `planes` into `image`, a 32-bit image of the planes' size (BGRx, the fourth byte
  // 255). True on success; false with nothing written when the image is not 32-bit of the planes'
  // size, the planes are not something this reads, or SetUp has not been called.
  bool Convert(const YuvPlanes& planes, DibImage& image) const;

 private:
  template <class Sample>
  void ConvertRows(const YuvPlanes& planes, DibImage& image) const;
  // One row from Y'CbCr already scaled to the signal table's steps, padded to whole blocks of
  // four pixels.
  void ConvertPixels(const float* luma,
                     const float* cb,
                     const float* cr,
                     int width,
                     uint8_t* bgrx) const;
  float ToneMapped(float maxChannel) const;

  HdrTransfer transfer_ = HdrTransfer::kPq;
  bool fullRange_ = false;
  // R'G'B' signal in 1/65535 steps to linear light (1.0 = 203 nits for PQ; scene light 0 to 1
  // for HLG).
  std::vector<float> signalToLight_;
  // HLG's OOTF factor by a channel's scene light, indexed by the float's exponent and top mantissa
  // bits.
  std::vector<float> hlgSystemGain_;
  // The tone curve by the brightest channel (1.0 = 203 nits), indexed the same way.
  std::vector<float> toneCurve_;
  // Linear light (1.0 = SDR white) to 8-bit SDR levels, indexed the same way.
  std::vector<uint8_t> encoding_;
};
