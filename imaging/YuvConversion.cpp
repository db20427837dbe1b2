#include "imaging/YuvConversion.h"

#include <emmintrin.h>

#include <algorithm>

#include "imaging/DibImage.h"

namespace {

// The matrix in 16-bit fixed point (scaled by 256 * 255 / 219 for luma and 256 * 255 / 224 for
// chroma, then rounded): luma gain, red from Cr, blue from Cb, green from Cb and from Cr.
struct FixedMatrix {
  int16_t yGain;
  int16_t rFromV;
  int16_t bFromU;
  int16_t gFromU;
  int16_t gFromV;
};
constexpr FixedMatrix kBt601Fixed = {298, 409, 516, -100, -208};
constexpr FixedMatrix kBt709Fixed = {298, 459, 541, -55, -136};

const FixedMatrix& FixedFor(YuvMatrix matrix) {
  return matrix == YuvMatrix::kBt709 ? kBt709Fixed : kBt601Fixed;
}

// A sample moved to signed and repeated into both bytes of a 16-bit lane.
int Spread(uint8_t sample) {
  const int centred = (sample - 128) & 0xFF;
  return static_cast<int16_t>((centred << 8) | centred);
}

// The high half of a signed 16 x 16 product, as a SIMD multiply-high gives it.
int MultiplyHigh(int a, int b) {
  return (a * b) >> 16;
}

uint8_t ToLevel(int value) {
  return static_cast<uint8_t>(std::clamp(value, -128, 127) + 128);
}

// 16 pixels; the chroma pointers address their 8 samples.
void ConvertSixteen(const uint8_t* y,
                    const uint8_t* u,
                    const uint8_t* v,
                    const FixedMatrix& m,
                    uint8_t* bgrx) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i luma = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)), flip);
  __m128i cb = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), flip);
  __m128i cr = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), flip);
  cb = _mm_unpacklo_epi8(cb, cb);  // each sample for its two pixels
  cr = _mm_unpacklo_epi8(cr, cr);

  const __m128i yGain = _mm_set1_epi16(m.yGain);
  const __m128i rFromV = _mm_set1_epi16(m.rFromV);
  const __m128i bFromU = _mm_set1_epi16(m.bFromU);
  const __m128i gFromU = _mm_set1_epi16(m.gFromU);
  const __m128i gFromV = _mm_set1_epi16(m.gFromV);

  __m128i channel[3][2];  // blue, green, red; low and high 8 pixels
  for (int half = 0; half < 2; ++half) {
    const __m128i ys = half ? _mm_unpackhi_epi8(luma, luma) : _mm_unpacklo_epi8(luma, luma);
    const __m128i us = half ? _mm_unpackhi_epi8(cb, cb) : _mm_unpacklo_epi8(cb, cb);
    const __m128i vs = half ? _mm_unpackhi_epi8(cr, cr) : _mm_unpacklo_epi8(cr, cr);
    const __m128i base = _mm_mulhi_epi16(ys, yGain);
    channel[0][half] = _mm_add_epi16(base, _mm_mulhi_epi16(us, bFromU));
    channel[1][half] = _mm_add_epi16(_mm_add_epi16(base, _mm_mulhi_epi16(us, gFromU)),
                                     _mm_mulhi_epi16(vs, gFromV));
    channel[2][half] = _mm_add_epi16(base, _mm_mulhi_epi16(vs, rFromV));
  }
  const __m128i b = _mm_xor_si128(_mm_packs_epi16(channel[0][0], channel[0][1]), flip);
  const __m128i g = _mm_xor_si128(_mm_packs_epi16(channel[1][0], channel[1][1]), flip);
  const __m128i r = _mm_xor_si128(_mm_packs_epi16(channel[2][0], channel[2][1]), flip);
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i bgLow = _mm_unpacklo_epi8(b, g);
  const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
  const __m128i raLow = _mm_unpacklo_epi8(r, opaque);
  const __m128i raHigh = _mm_unpackhi_epi8(r, opaque);
  __m128i* out = reinterpret_cast<__m128i*>(bgrx);
  _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(bgLow, raLow));
  _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
  _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
  _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}

void ConvertPixels(const uint8_t* y,
                   const uint8_t* u,
                   const uint8_t* v,
                   int from,
                   int to,
                   const FixedMatrix& m,
                   uint8_t* bgrx) {
  for (int x = from; x < to; ++x) {
    const int ys = Spread(y[x]);
    const int us = Spread(u[x >> 1]);
    const int vs = Spread(v[x >> 1]);
    const int base = MultiplyHigh(ys, m.yGain);
    uint8_t* pixel = bgrx + x * 4;
    pixel[0] = ToLevel(base + MultiplyHigh(us, m.bFromU));
    pixel[1] = ToLevel(base + MultiplyHigh(us, m.gFromU) + MultiplyHigh(vs, m.gFromV));
    pixel[2] = ToLevel(base + MultiplyHigh(vs, m.rFromV));
    pixel[3] = 0xFF;
  }
}

}  // namespace

YuvMatrix DefaultYuvMatrix(int height) {
  return height > 576 ? YuvMatrix::kBt709 : YuvMatrix::kBt601;
}

void ConvertYuv420RowPlain(const uint8_t* y,
                           const uint8_t* u,
                           const uint8_t* v,
                           int width,
                           YuvMatrix matrix,
                           uint8_t* bgrx) {
  ConvertPixels(y, u, v, 0, width, FixedFor(matrix), bgrx);
}

bool ConvertYuv420ToBgrx(const Yuv420Planes& planes, YuvMatrix matrix, DibImage& image) {
  if (!image.Bits() || image.BytesPerPixel() != 4 || image.Width() != planes.width ||
      image.Height() != planes.height || planes.width <= 0 || planes.height <= 0)
    return false;
  const FixedMatrix& m = FixedFor(matrix);
  const int wholeBlocks = planes.width / 16 * 16;
  const int chromaRows = (planes.height + 1) / 2;
  for (int row = 0; row < planes.height; ++row) {
    // Wine turns the picture bottom-up before it is converted, so chroma rows pair with luma
    // rows from the bottom; with an odd height the top row has a chroma row of its own.
    const int chromaRow = chromaRows - 1 - ((planes.height - 1 - row) >> 1);
    const uint8_t* y = planes.y + static_cast<ptrdiff_t>(planes.yPitch) * row;
    const uint8_t* u = planes.u + static_cast<ptrdiff_t>(planes.uPitch) * chromaRow;
    const uint8_t* v = planes.v + static_cast<ptrdiff_t>(planes.vPitch) * chromaRow;
    uint8_t* bgrx = image.PixelAddress(0, row);
    for (int x = 0; x < wholeBlocks; x += 16)
      ConvertSixteen(y + x, u + x / 2, v + x / 2, m, bgrx + x * 4);
    ConvertPixels(y, u, v, wholeBlocks, planes.width, m, bgrx);
  }
  return true;
}
