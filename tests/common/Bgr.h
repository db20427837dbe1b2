#pragma once
#include <string>

class DibImage;

// A pixel's blue, green and red, in the order the bitmaps hold them.
struct Bgr {
  int blue;
  int green;
  int red;
};

bool operator==(const Bgr& left, const Bgr& right);
// "(blue, green, red)", for failure messages.
std::string Describe(const Bgr& colour);
// The pixel at (x, y), counted from the image's top-left corner.
Bgr PixelAt(const DibImage& image, int x, int y);
