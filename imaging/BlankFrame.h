#pragma once

class DibImage;

// Tells the frames not worth a cell: a fade to black, a white flash, a solid card of any
// colour. Such a frame is nearly one colour: almost every point of a sparse grid lies close to
// the grid's typical colour in each of blue, green and red. A small logo or a line of text
// takes few points, noise stays within the closeness, and a dark scene with anything in it
// spreads far enough to count as a picture.
class BlankFrame {
 public:
  // For a 24- or 32-bit picture; false for anything else, so it is never skipped. Reads a few
  // thousand pixels whatever the size.
  static bool IsBlank(const DibImage& frame);
};
