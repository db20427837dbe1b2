#pragma once
#include <windows.h>

struct AVFrame;
struct SwsContext;
class DibImage;

// Turns a decoded picture of one movie into the 32-bit bottom-up frame the worker takes: as Wine's
// DirectShow converts it (see LibavSource::ConvertLikeWine) or, by default, through swscale.
class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter() { Reset(); }
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // The movie's frame size and the matrix its stream names (an AVColorSpace); Wine's way off.
  void SetUp(SIZE frameSize, int colorSpace);
  // The same set-up as `other`, Wine's way included.
  void CopySetUp(const PictureConverter& other);
  void ConvertLikeWine(bool on);
  bool LikeWine() const { return likeWine_; }
  // 1 when `picture` was converted into `frame`, a 32-bit image of the frame size. 0 when it could
  // not be, or when it is interlaced while converting Wine's way: LeftWinesWay() then turns true.
  int Convert(const AVFrame* picture, DibImage& frame);
  bool LeftWinesWay() const { return leftWinesWay_; }
  void Reset();

 private:
  int ConvertAsWineDoes(const AVFrame* picture, DibImage& frame) const;

  SwsContext* scaler_ = nullptr;
  SIZE frameSize_ = {0, 0};
  int colorSpace_ = 0;
  bool likeWine_ = false;
  bool leftWinesWay_ = false;
};
