#pragma once
#include <windows.h>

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

 private:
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
  // The picture before it is turned.
  DibImage upright_;
};
