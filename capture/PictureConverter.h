#pragma once
#include <windows.h>

#include <cstdint>

#include "imaging/DibImage.h"
#include "imaging/DisplayFacts.h"
#include "imaging/HdrToneMapper.h"

struct AVFrame;
struct SwsContext;

// Turns a decoded picture of one movie into the 32-bit bottom-up frame the worker takes, the way
// chosen once for the movie: the libraries' own conversion with the stream's matrix and range, or
// HDR tone mapping. Then, for every way, interlaced pictures lose their second field and turned
// movies are turned.
class PictureConverter {
 public:
  enum class Way { kLibrary, kHdr };

  PictureConverter() = default;
  ~PictureConverter() { Reset(); }
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  void SetUp(const DisplayFacts& facts, Way way);
  // The same set-up as `other`, the planned cells included.
  void CopySetUp(const PictureConverter& other);
  // The size the cells are drawn at: a cell no taller than half an interlaced picture takes one
  // field alone.
  void PlanCells(SIZE drawn);
  SIZE Drawn() const { return drawn_; }
  Way GetWay() const { return way_; }
  // The size of a whole progressive picture as Convert gives it (turned).
  SIZE FrameSize() const;
  // True when `picture` was converted into `frame`, which is made 32-bit at the size of what is
  // given (one field is half the lines) when it is not that already.
  bool Convert(const AVFrame* picture, DibImage& frame);
  void Reset();
  // Converts with `threads` threads from the next picture on, each doing its own band of lines
  // (every line as one thread makes it); 1, the default after Reset, converts on the caller's
  // thread alone.
  void UseThreads(int threads);

 private:
  // The scaler for pictures of `width` x `height` in `format` to `outWidth` x `outHeight`: the one
  // kept when it was made for them, else a new one with the threads asked for. Null on failure.
  SwsContext* ScalerFor(int width, int height, int format, int outWidth, int outHeight);
  // Converts the planes of `picture` (`data`, `linesize`, `height` lines: the whole picture or one
  // field) into the rows from `firstRow` on, `stride` apart, through the threaded scaler.
  bool ScaleInBands(const AVFrame* picture,
                    const uint8_t* const data[4],
                    const int linesize[4],
                    int height,
                    int format,
                    uint8_t* firstRow,
                    int stride,
                    int outWidth,
                    int outHeight);
  // Converts `picture` (or its first field alone) into `image` by the movie's way.
  bool ConvertPixels(const AVFrame* picture, bool fieldOnly, DibImage& image);
  bool ConvertWithLibrary(const AVFrame* picture, bool fieldOnly, DibImage& image);
  bool ConvertHdr(const AVFrame* picture, bool fieldOnly, DibImage& image) const;

  DisplayFacts facts_;
  Way way_ = Way::kLibrary;
  SIZE drawn_ = {0, 0};
  HdrToneMapper toneMapper_;
  SwsContext* scaler_ = nullptr;
  // What the scaler was set up for (the picture's own format, full-range or not): its colour
  // details follow a new context.
  int scalerFormat_ = -1;
  SIZE scalerSize_ = {0, 0};
  // What the scaler was made for, and with how many threads.
  struct ScalerShape {
    int width = 0, height = 0, format = -1, outWidth = 0, outHeight = 0, threads = 0;
    bool operator==(const ScalerShape& other) const {
      return width == other.width && height == other.height && format == other.format &&
             outWidth == other.outWidth && outHeight == other.outHeight && threads == other.threads;
    }
  };
  ScalerShape shape_;
  int threads_ = 1;
  // The threaded scaler takes pictures as frames: the picture's view and the image's rows.
  AVFrame* source_ = nullptr;
  AVFrame* target_ = nullptr;
  // The picture before it is turned.
  DibImage upright_;
};
