#pragma once
#include <cstdint>

class DibImage;

// How a stored picture is turned to be shown: first mirrored left-to-right when `mirrored`,
// then turned clockwise by `quarterTurns` quarter turns (0..3). Every one of the eight
// orthogonal orientations has exactly one such form.
struct FrameOrientation {
  int quarterTurns = 0;
  bool mirrored = false;

  bool IsIdentity() const;
  bool SwapsSides() const;  // 90 or 270: width and height trade places
};

// Writes `source` (32-bit) into `dest`, shown as `orientation` says, re-creating `dest` (32-bit)
// when its size is not the shown size. All four bytes of each pixel are carried over. `dest`
// may be `source` itself. True on success; false, with dest left as it was, when the source is not
// a 32-bit image or memory runs out.
bool OrientFrame(const DibImage& source, const FrameOrientation& orientation, DibImage& dest);

// The orientation nearest to a display matrix as FFmpeg keeps it (libavutil/display.h): nine
// values, a, b, c, d in 16.16 fixed point at 0, 1, 3, 4, mapping a stored point (p, q) to the
// shown point (a p + c q, b p + d q), y pointing down. Identity for a null matrix and for one
// whose a, b, c, d part is singular.
FrameOrientation OrientationFromDisplayMatrix(const int32_t matrix[9]);
