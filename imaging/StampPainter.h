#pragma once
#include <windows.h>

#include "imaging/GdiObject.h"

class DibImage;

enum class StampCorner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Writes a short text (a cell's time) into a corner of a cell: light letters in a dark outline,
// legible on any picture, in the system's message font at a height that follows the cell's.
// Set up once for a sheet's cell height, then measure and paint any number of cells. Which text
// fits is the caller's choice (StampText in sheet/), made with Measure and Room.
class StampPainter {
 public:
  StampPainter() = default;
  StampPainter(const StampPainter&) = delete;
  StampPainter& operator=(const StampPainter&) = delete;

  // Makes the font for cells `cellHeight` pixels high: about an eighth of it, at least 9
  // pixels, at most a third of the cell with its outline and margins. False (and no stamps)
  // when the cell is too low for that or no font could be made.
  bool SetUp(int cellHeight);

  // How many pixels wide the stamp of `text` is, outline included; -1 before a set-up.
  int Measure(const char* text) const;
  // The widest stamp a cell `cellWidth` pixels wide takes, inside its margins.
  int Room(int cellWidth) const;

  // Paints `text` into the corner of the cell at `cell` within a 24- or 32-bit `image` (a cell
  // image or the whole sheet). Only pixels inside that corner's stamp change. False, with the
  // image untouched, when not set up or when the stamp would not fit in the cell.
  bool Paint(DibImage& image, const RECT& cell, const char* text, StampCorner corner) const;

  int TextHeight() const { return textHeight_; }

 private:
  GdiObject font_;
  int textHeight_ = 0;  // the letters' em height
  int lineHeight_ = 0;  // the font's full line, as the letters are placed
  int outline_ = 0;     // the dark rim around each letter
  int margin_ = 0;      // between the stamp and the cell's edges
};
