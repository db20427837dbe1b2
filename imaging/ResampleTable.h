#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// The Lanczos-3 window: sinc(x) x sinc(x / 3) for |x| < 3, else 0.
double LanczosKernel(double x);

// The taps of one Lanczos-3 pass along one axis: for each output position, tapCount source
// positions (already clamped to the source) and their weights in 16.16 fixed point.
class ResampleTable {
 public:
  ResampleTable() = default;
  ResampleTable(const ResampleTable&) = delete;
  ResampleTable& operator=(const ResampleTable&) = delete;

  // Picks the upsampling table when the target is larger, else the downsampling one.
  bool Build(int sourceSize, int targetSize);
  bool BuildUpsampling(int sourceSize, int targetSize);
  bool BuildDownsampling(int sourceSize, int targetSize);
  void Release();

  int TapCount() const { return tapCount_; }
  int TargetSize() const { return targetSize_; }
  const int32_t* Weights(int position) const { return weights_.get() + Offset(position); }
  const int32_t* Indices(int position) const { return indices_.get() + Offset(position); }
  // The source position of tap 0 before clamping: tap j reads position First + j, clamped.
  int64_t First(int position) const { return firsts_[position]; }

 private:
  size_t Offset(int position) const { return static_cast<size_t>(position) * tapCount_; }
  bool Allocate(int taps, int positions);
  void StoreWeights(int position, const double* kernel, double sum);

  std::unique_ptr<int32_t[]> weights_;
  std::unique_ptr<int32_t[]> indices_;
  std::unique_ptr<int64_t[]> firsts_;
  std::unique_ptr<double[]> scratch_;
  int tapCount_ = 0;
  int targetSize_ = 0;
};
