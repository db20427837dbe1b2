#include "capture/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "imaging/DibImage.h"
#include "imaging/YuvConversion.h"

void PictureConverter::SetUp(SIZE frameSize, int colorSpace) {
  Reset();
  frameSize_ = frameSize;
  colorSpace_ = colorSpace;
}

void PictureConverter::CopySetUp(const PictureConverter& other) {
  SetUp(other.frameSize_, other.colorSpace_);
  likeWine_ = other.likeWine_;
}

void PictureConverter::ConvertLikeWine(bool on) {
  likeWine_ = on;
  leftWinesWay_ = false;
}

int PictureConverter::ConvertAsWineDoes(const AVFrame* picture, DibImage& frame) const {
  // GStreamer takes the matrix the stream names, else the one its height suggests.
  YuvMatrix matrix = DefaultYuvMatrix(picture->height);
  if (colorSpace_ == AVCOL_SPC_BT709)
    matrix = YuvMatrix::kBt709;
  else if (colorSpace_ == AVCOL_SPC_BT470BG || colorSpace_ == AVCOL_SPC_SMPTE170M)
    matrix = YuvMatrix::kBt601;
  const Yuv420Planes planes = {picture->data[0],     picture->data[1],     picture->data[2],
                               picture->linesize[0], picture->linesize[1], picture->linesize[2],
                               picture->width,       picture->height};
  return ConvertYuv420ToBgrx(planes, matrix, frame);
}

int PictureConverter::Convert(const AVFrame* picture, DibImage& frame) {
  if (picture->width != frameSize_.cx || picture->height != frameSize_.cy || !frame.Bits() ||
      frame.Width() != frameSize_.cx || frame.Height() != frameSize_.cy)
    return 0;
  if (likeWine_) {
    if (picture->format == AV_PIX_FMT_YUV420P && !picture->interlaced_frame)
      return ConvertAsWineDoes(picture, frame);
    leftWinesWay_ = true;
    return 0;
  }
  // Only the pixel format changes here; the sheet code does all scaling itself.
  scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height,
                                 static_cast<AVPixelFormat>(picture->format), frameSize_.cx,
                                 frameSize_.cy, AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND,
                                 nullptr, nullptr, nullptr);
  if (!scaler_)
    return 0;
  // The frame image is bottom-up: its last row in memory is the picture's top row.
  uint8_t* rows[4] = {frame.Bits() + static_cast<ptrdiff_t>(frame.Stride()) * (frameSize_.cy - 1),
                      nullptr, nullptr, nullptr};
  const int strides[4] = {-frame.Stride(), 0, 0, 0};
  return sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, rows, strides) ==
         frameSize_.cy;
}

void PictureConverter::Reset() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  frameSize_ = {0, 0};
  colorSpace_ = 0;
  likeWine_ = leftWinesWay_ = false;
}
