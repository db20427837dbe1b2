#pragma once

#include "imaging/DibImage.h"
#include "imaging/ResampleTable.h"

// Lanczos-3 scaling of `source` into `dest`, made a new 24-bit image of width x height. Sources
// below 24 bits, a source without a bitmap and sizes below 1 are refused; a refused or failed
// call leaves dest as it was. Runs on the fastest engine this processor has.
void ResampleTo(const DibImage& source, DibImage& dest, int width, int height);

// The implementations of the two filter passes. Every engine gives the same bytes; the plain
// one is kept as the yardstick for the vector ones.
enum class ResampleEngine { kPlain, kSse2, kSse41 };

// The fastest engine this processor runs (SSE4.1 is looked up at run time).
ResampleEngine FastestResampleEngine();
bool ResampleEngineAvailable(ResampleEngine engine);

// ResampleTo with a chosen engine.
void ResampleWith(ResampleEngine engine,
                  const DibImage& source,
                  DibImage& dest,
                  int targetWidth,
                  int targetHeight);

// Source rows into the intermediate: each source row filtered along x.
void HorizontalPassPlain(const ResampleTable& table, const DibImage& source, DibImage& target);
// Intermediate rows into the result: each column filtered along y (both images 24-bit).
void VerticalPassPlain(const ResampleTable& table, const DibImage& source, DibImage& target);

// Scales as ResampleWith does, keeping its filter tables from one call to the next: a sheet's
// cells all scale between the same sizes.
class Resampler {
 public:
  // The sizes a table was built for; 0 when it holds none.
  struct TableSize {
    int from = 0;
    int to = 0;
  };

  void Resample(ResampleEngine engine,
                const DibImage& source,
                DibImage& dest,
                int targetWidth,
                int targetHeight);
  // On the fastest engine.
  void Resample(const DibImage& source, DibImage& dest, int width, int height);

 private:
  ResampleTable columns_;
  ResampleTable rows_;
  TableSize columnsSize_;
  TableSize rowsSize_;
  // The horizontal pass's result, target width by source height.
  DibImage intermediate_;
};
