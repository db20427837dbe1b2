/*
 * Reads a pixel's three bytes in memory order, compares two such pixels exactly, with no
 * tolerance, and spells one out for a failed test.
 */
#include "tests/common/Bgr.h"

#include "imaging/DibImage.h"

bool operator==(const Bgr& left, const Bgr& right) {
  return left.blue == right.blue && left.green == right.green && left.red == right.red;
}

std::string Describe(const Bgr& colour) {
  return "(" + std::to_string(colour.blue) + ", " + std::to_string(colour.green) + ", " +
         std::to_string(colour.red) + ")";
}

Bgr PixelAt(const DibImage& image, int x, int y) {
  const BYTE* pixel = image.PixelAddress(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}
