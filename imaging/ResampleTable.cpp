/*
 * Works out which source positions each output position along one axis reads, and with what
 * fixed-point weights. Build takes one of two routes, which differ in how many taps they use and
 * in the scale the kernel is measured on. Both allocate the arrays, collect one output's kernel
 * values in the scratch buffer and let StoreWeights normalise them. The scratch buffer is dropped
 * once a build succeeds.
 */
#include "imaging/ResampleTable.h"

#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kPiOverThree = 1.0471975511965976;
constexpr double kPiSquaredOverThree = 3.2898681336964524;
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSupport = 3.0;
constexpr int kUpsamplingTaps = 6;
constexpr int kLobes = 6;
constexpr double kFixedOne = 65536.0;

int ClampIndex(int64_t position, int sourceSize) {
  if (position < 0)
    return 0;
  if (position >= sourceSize)
    return sourceSize - 1;
  return static_cast<int>(position);
}

}  // namespace

double LanczosKernel(double x) {
  // The formula below would be 0 / 0 at the centre, where the limit is 1.
  if (std::fabs(x) < kEpsilon)
    return 1.0;
  if (std::fabs(x) >= kSupport)
    return 0.0;
  return (std::sin(x * kPi) * std::sin(x * kPiOverThree)) / ((x * x) * kPiSquaredOverThree);
}

bool ResampleTable::Build(int sourceSize, int targetSize) {
  if (targetSize > sourceSize)
    return BuildUpsampling(sourceSize, targetSize);
  return BuildDownsampling(sourceSize, targetSize);
}

bool ResampleTable::Allocate(int taps, int positions) {
  Release();
  if (taps <= 0 || positions <= 0)
    return false;
  const size_t count = static_cast<size_t>(taps) * static_cast<size_t>(positions);
  weights_.reset(new (std::nothrow) int32_t[count]);
  indices_.reset(new (std::nothrow) int32_t[count]);
  firsts_.reset(new (std::nothrow) int64_t[positions]);
  scratch_.reset(new (std::nothrow) double[taps]);
  // All or nothing: the counts stay 0 unless all four arrays exist.
  if (!weights_ || !indices_ || !firsts_ || !scratch_) {
    Release();
    return false;
  }
  tapCount_ = taps;
  targetSize_ = positions;
  return true;
}

void ResampleTable::Release() {
  weights_.reset();
  indices_.reset();
  firsts_.reset();
  scratch_.reset();
  tapCount_ = 0;
  targetSize_ = 0;
}

void ResampleTable::StoreWeights(int position, const double* kernel, double sum) {
  // Dividing by the sum makes the weights add up to 65536, short of truncation, so flat areas keep
  // their brightness.
  int32_t* row = weights_.get() + static_cast<size_t>(position) * tapCount_;
  for (int j = 0; j < tapCount_; ++j) {
    // The conversion truncates toward zero, as the fixed-point weights are defined.
    row[j] = static_cast<int32_t>((kernel[j] / sum) * kFixedOne);
  }
}

bool ResampleTable::BuildUpsampling(int sourceSize, int targetSize) {
  if (sourceSize <= 0 || !Allocate(kUpsamplingTaps, targetSize))
    return false;
  double* kernel = scratch_.get();
  for (int i = 0; i < targetSize; ++i) {
    // Enlarging 4 to 8, output 0 has its centre at 0.25 and first = -3: the taps -3 ... 2 are
    // clamped to 0, 0, 0, 0, 1, 2, and the kernel arguments run from -2.75 to 2.25.
    const double centre = (i + 0.5) * sourceSize / targetSize;
    const int64_t first = static_cast<int64_t>(std::floor(centre - 2.5));
    firsts_[i] = first;
    double argument = (first + 0.5) - centre;
    double sum = 0.0;
    int32_t* taps = indices_.get() + static_cast<size_t>(i) * tapCount_;
    for (int j = 0; j < tapCount_; ++j) {
      taps[j] = ClampIndex(first + j, sourceSize);
      kernel[j] = LanczosKernel(argument);
      sum += kernel[j];
      argument += 1.0;
    }
    StoreWeights(i, kernel, sum);
  }
  scratch_.reset();
  return true;
}

bool ResampleTable::BuildDownsampling(int sourceSize, int targetSize) {
  if (sourceSize <= 0 || targetSize <= 0)
    return false;
  // The ceiling of 6 x S / T; 64-bit so that large sources cannot overflow it.
  const int64_t taps =
      (static_cast<int64_t>(targetSize) + int64_t{kLobes} * sourceSize - 1) / targetSize;
  // Too many taps leave the former table in place; a failed Allocate leaves it empty.
  if (taps > INT32_MAX || !Allocate(static_cast<int>(taps), targetSize))
    return false;
  double* kernel = scratch_.get();
  for (int i = 0; i < targetSize; ++i) {
    // The first source pixel whose centre lies inside the window, which starts three output pixels
    // left of the output's centre. Reducing 10 to 4, output 0 has 15 taps from floor(-6.25 + 0.5)
    // = -6 on.
    const int64_t first =
        static_cast<int64_t>(std::floor(((i - 3) + 0.5) * sourceSize / targetSize + 0.5));
    firsts_[i] = first;
    double sum = 0.0;
    int32_t* positions = indices_.get() + static_cast<size_t>(i) * tapCount_;
    for (int j = 0; j < tapCount_; ++j) {
      const int64_t p = first + j;
      positions[j] = ClampIndex(p, sourceSize);
      // Distances are in output pixels, so the window widens over the source as the reduction
      // grows.
      kernel[j] = LanczosKernel(((p + 0.5) * targetSize / sourceSize) - (i + 0.5));
      sum += kernel[j];
    }
    StoreWeights(i, kernel, sum);
  }
  scratch_.reset();
  return true;
}
