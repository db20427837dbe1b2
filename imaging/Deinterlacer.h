#pragma once

class DibImage;

// Rebuilds the lines of the field shown second (the bottom field when `topFieldFirst`) where
// they do not fit the field shown first: there they are interpolated from the first field's
// lines above and below (edge-directed where that is cheap); where the two fields agree (still
// parts of the picture) the lines are kept, so still detail keeps its full height. True on success;
// false, with the frame untouched, when it is not a 32-bit image or memory runs out.
//
// Motion is judged inside the one frame: a second-field pixel whose blue, green or red lies
// further than a small threshold (more across a horizontal edge) outside the range of the
// first-field pixels above and below it is taken as moving, and so are its left and right
// neighbours when they stray by half as much. A still stroke one line high in the second field
// looks exactly like that and is interpolated away as well. At the picture's first and last line
// the missing neighbour is carried on from the two first-field lines inside.
bool Deinterlace(DibImage& frame, bool topFieldFirst);
