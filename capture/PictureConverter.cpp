#include "capture/PictureConverter.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "imaging/Deinterlacer.h"
#include "imaging/FrameOrientation.h"

namespace {

constexpr int kFrameBitCount = 32;
// Chroma interpolated horizontally and vertically instead of repeated, rounded once.
constexpr int kScalerFlags = SWS_BILINEAR | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;

int SwsColourSpace(ColourMatrix matrix) {
  switch (matrix) {
    case ColourMatrix::kBt709:
      return SWS_CS_ITU709;
    case ColourMatrix::kBt2020:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

// The scaler keeps a full-range ("J") format under its plain name, so a cached scaler asked for
// the J name would be made anew, with default colours, for every picture: the range is given
// with the matrix instead.
AVPixelFormat PlainFormat(int format, bool& fullRange) {
  fullRange = true;
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      return AV_PIX_FMT_YUV411P;
    default:
      fullRange = false;
      return static_cast<AVPixelFormat>(format);
  }
}

// Three planes of Y'CbCr, each of which can be read a field at a time.
const AVPixFmtDescriptor* PlanarYuv(int format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || (desc->flags & AV_PIX_FMT_FLAG_RGB) ||
      desc->nb_components < 3 || (desc->flags & AV_PIX_FMT_FLAG_BE))
    return nullptr;
  for (int component = 0; component < 3; ++component) {
    if (desc->comp[component].plane != component)
      return nullptr;
  }
  return desc;
}

// The planes of the picture, or of the field shown first: every other line, from the top line
// when the top field comes first.
struct PlaneView {
  const uint8_t* data[4];
  int linesize[4];
  int height;
};

PlaneView ViewOf(const AVFrame* picture, bool fieldOnly) {
  PlaneView view = {};
  const int skip = (fieldOnly && !picture->top_field_first) ? 1 : 0;
  for (int plane = 0; plane < 4; ++plane) {
    const int linesize = picture->linesize[plane];
    view.data[plane] = picture->data[plane] ? picture->data[plane] + skip * linesize : nullptr;
    view.linesize[plane] = fieldOnly ? linesize * 2 : linesize;
  }
  view.height = fieldOnly ? picture->height / 2 : picture->height;
  return view;
}

// A picture with an alpha channel is shown over black, as it would be on a sheet's dark cell.
// Palettes are left as they are: old codecs leave their alpha unset.
bool ShowsOverBlack(int format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  return desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) && !(desc->flags & AV_PIX_FMT_FLAG_PAL);
}

// Each colour times its alpha, rounded (c * a / 255), then opaque.
void PutOverBlack(DibImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    BYTE* pixel = image.Bits() + static_cast<ptrdiff_t>(image.Stride()) * y;
    for (int x = 0; x < image.Width(); ++x, pixel += 4) {
      const unsigned alpha = pixel[3];
      for (int channel = 0; channel < 3; ++channel) {
        const unsigned product = pixel[channel] * alpha + 128;
        pixel[channel] = static_cast<BYTE>((product + (product >> 8)) >> 8);
      }
      pixel[3] = 0xFF;
    }
  }
}

bool EnsureImage(DibImage& image, int width, int height) {
  if (image.Bits() && image.Width() == width && image.Height() == height &&
      image.BytesPerPixel() == kFrameBitCount / 8)
    return true;
  return image.Create(width, height, kFrameBitCount, nullptr);
}

}  // namespace

void PictureConverter::SetUp(const DisplayFacts& facts, Way way) {
  Reset();
  facts_ = facts;
  way_ = way;
  if (way_ == Way::kHdr) {
    toneMapper_.SetUp(
        facts_.transfer == ColourTransfer::kHlg ? HdrTransfer::kHlg : HdrTransfer::kPq,
        facts_.FullRange(), facts_.PeakNits());
  }
}

void PictureConverter::CopySetUp(const PictureConverter& other) {
  SetUp(other.facts_, other.way_);
  drawn_ = other.drawn_;
}

void PictureConverter::PlanCells(SIZE drawn) {
  drawn_ = drawn;
}

SIZE PictureConverter::FrameSize() const {
  if (facts_.orientation.SwapsSides())
    return {facts_.stored.cy, facts_.stored.cx};
  return facts_.stored;
}

bool PictureConverter::Convert(const AVFrame* picture, DibImage& frame) {
  // A stream whose pictures change size midway: each is scaled to the first one's size, which the
  // sheet is laid out for. Tone mapping takes pictures of that size only.
  const bool resized = picture->width != facts_.stored.cx || picture->height != facts_.stored.cy;
  if (resized && (way_ == Way::kHdr || picture->width <= 0 || picture->height <= 0))
    return false;
  const bool interlaced = picture->interlaced_frame != 0;
  // The cell's extent along the picture's lines, before the picture is turned.
  const int cellLines = facts_.orientation.SwapsSides() ? drawn_.cx : drawn_.cy;
  const bool fieldOnly = interlaced && !resized && cellLines > 0 &&
                         cellLines * 2 <= picture->height && PlanarYuv(picture->format) != nullptr;
  const bool upright = facts_.orientation.IsIdentity();
  DibImage& target = upright ? frame : upright_;
  if (!ConvertPixels(picture, fieldOnly, target))
    return false;
  // Nothing that moves may show twice.
  if (interlaced && !fieldOnly && !Deinterlace(target, picture->top_field_first != 0))
    return false;
  return upright || OrientFrame(upright_, facts_.orientation, frame);
}

bool PictureConverter::ConvertPixels(const AVFrame* picture, bool fieldOnly, DibImage& image) {
  switch (way_) {
    case Way::kHdr:
      if (PlanarYuv(picture->format))
        return ConvertHdr(picture, fieldOnly, image);
      break;
    case Way::kLibrary:
      break;
  }
  return ConvertWithLibrary(picture, fieldOnly, image);
}

bool PictureConverter::ConvertHdr(const AVFrame* picture, bool fieldOnly, DibImage& image) const {
  const AVPixFmtDescriptor* desc = PlanarYuv(picture->format);
  const PlaneView view = ViewOf(picture, fieldOnly);
  if (!desc || !EnsureImage(image, picture->width, view.height))
    return false;
  YuvPlanes planes = {};
  for (int plane = 0; plane < 3; ++plane) {
    planes.plane[plane] = view.data[plane];
    planes.pitch[plane] = view.linesize[plane];
  }
  planes.width = picture->width;
  planes.height = view.height;
  planes.bitDepth = desc->comp[0].depth;
  planes.chromaShiftX = desc->log2_chroma_w;
  planes.chromaShiftY = desc->log2_chroma_h;
  switch (facts_.chromaLocation) {
    case ChromaLocation::kCenter:
      planes.siting = ChromaSiting::kCenter;
      break;
    case ChromaLocation::kTopLeft:
      planes.siting = ChromaSiting::kTopLeft;
      break;
    default:
      planes.siting = ChromaSiting::kLeft;
      break;
  }
  return toneMapper_.Convert(planes, image);
}

bool PictureConverter::ConvertWithLibrary(const AVFrame* picture, bool fieldOnly, DibImage& image) {
  const PlaneView view = ViewOf(picture, fieldOnly);
  const int width = picture->width;
  // Only the pixel format changes here, but for a picture of another size than the stream's
  // first: the sheet code does all scaling itself.
  const int outWidth = facts_.stored.cx;
  const int outHeight = fieldOnly ? view.height : facts_.stored.cy;
  if (!EnsureImage(image, outWidth, outHeight))
    return false;
  bool fullRangeFormat = false;
  const AVPixelFormat format = PlainFormat(picture->format, fullRangeFormat);
  SwsContext* const before = scaler_;
  scaler_ = ScalerFor(width, view.height, format, outWidth, outHeight);
  if (!scaler_)
    return false;
  // Compared by the picture's own format: a full-range picture after a limited one of the same
  // plain format needs other colour details from the same scaler.
  if (scaler_ != before || scalerFormat_ != picture->format || scalerSize_.cx != width ||
      scalerSize_.cy != view.height) {
    // Left alone, the scaler takes every picture for BT.601 in limited range.
    const int* coefficients = sws_getCoefficients(SwsColourSpace(facts_.EffectiveMatrix()));
    const int fullRange = facts_.FullRange() || fullRangeFormat;
    constexpr int kNeutral = 1 << 16;
    sws_setColorspaceDetails(scaler_, coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT),
                             1, 0, kNeutral, kNeutral);
    scalerFormat_ = picture->format;
    scalerSize_ = {width, view.height};
  }
  // The frame image is bottom-up: its last row in memory is the picture's top row.
  uint8_t* rows[4] = {image.Bits() + static_cast<ptrdiff_t>(image.Stride()) * (outHeight - 1),
                      nullptr, nullptr, nullptr};
  const int strides[4] = {-image.Stride(), 0, 0, 0};
  if (threads_ > 1) {
    if (!ScaleInBands(picture, view.data, view.linesize, view.height, format, rows[0], strides[0],
                      outWidth, outHeight))
      return false;
  } else if (sws_scale(scaler_, view.data, view.linesize, 0, view.height, rows, strides) !=
             outHeight) {
    return false;
  }
  if (ShowsOverBlack(picture->format))
    PutOverBlack(image);
  return true;
}

SwsContext* PictureConverter::ScalerFor(int width,
                                        int height,
                                        int format,
                                        int outWidth,
                                        int outHeight) {
  if (threads_ <= 1) {
    shape_ = ScalerShape();
    return sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(format),
                                outWidth, outHeight, AV_PIX_FMT_BGRA, kScalerFlags, nullptr,
                                nullptr, nullptr);
  }
  const ScalerShape wanted = {width, height, format, outWidth, outHeight, threads_};
  if (scaler_ && shape_ == wanted)
    return scaler_;
  sws_freeContext(scaler_);
  shape_ = ScalerShape();
  SwsContext* scaler = sws_alloc_context();
  if (!scaler)
    return nullptr;
  av_opt_set_int(scaler, "srcw", width, 0);
  av_opt_set_int(scaler, "srch", height, 0);
  av_opt_set_int(scaler, "src_format", format, 0);
  av_opt_set_int(scaler, "dstw", outWidth, 0);
  av_opt_set_int(scaler, "dsth", outHeight, 0);
  av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
  av_opt_set_int(scaler, "sws_flags", kScalerFlags, 0);
  av_opt_set_int(scaler, "threads", threads_, 0);
  if (sws_init_context(scaler, nullptr, nullptr) < 0) {
    sws_freeContext(scaler);
    return nullptr;
  }
  shape_ = wanted;
  // A new scaler may sit where the old one was: its colour details are set all the same.
  scalerFormat_ = -1;
  return scaler;
}

bool PictureConverter::ScaleInBands(const AVFrame* picture,
                                    const uint8_t* const data[4],
                                    const int linesize[4],
                                    int height,
                                    int format,
                                    uint8_t* firstRow,
                                    int stride,
                                    int outWidth,
                                    int outHeight) {
  if (!source_)
    source_ = av_frame_alloc();
  if (!target_)
    target_ = av_frame_alloc();
  if (!source_ || !target_)
    return false;
  // The picture's own buffers, seen as its view (one field: every other line).
  for (int plane = 0; plane < AV_NUM_DATA_POINTERS && picture->buf[plane]; ++plane) {
    source_->buf[plane] = av_buffer_ref(picture->buf[plane]);
    if (!source_->buf[plane]) {
      av_frame_unref(source_);
      return false;
    }
  }
  for (int plane = 0; plane < 4; ++plane) {
    source_->data[plane] = const_cast<uint8_t*>(data[plane]);
    source_->linesize[plane] = linesize[plane];
  }
  source_->format = format;
  source_->width = picture->width;
  source_->height = height;
  // The image's rows, bottom-up, in a buffer that frees nothing: the image owns them.
  target_->buf[0] = av_buffer_create(
      firstRow, 1, [](void*, uint8_t*) {}, nullptr, 0);
  target_->data[0] = firstRow;
  target_->linesize[0] = stride;
  target_->format = AV_PIX_FMT_BGRA;
  target_->width = outWidth;
  target_->height = outHeight;
  const bool scaled = target_->buf[0] && sws_scale_frame(scaler_, target_, source_) >= 0;
  av_frame_unref(source_);
  av_frame_unref(target_);
  return scaled;
}

void PictureConverter::UseThreads(int threads) {
  threads_ = threads < 1 ? 1 : threads;
}

void PictureConverter::Reset() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  shape_ = ScalerShape();
  threads_ = 1;
  av_frame_free(&source_);
  av_frame_free(&target_);
  scalerFormat_ = -1;
  scalerSize_ = {0, 0};
  facts_ = DisplayFacts();
  way_ = Way::kLibrary;
  drawn_ = {0, 0};
  upright_.Release();
}
