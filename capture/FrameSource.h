#pragma once
#include <windows.h>

#include "sheet/MovieSummary.h"

class DibImage;
class TextBuffer;

// Where a frame lies, in the units of moments (100 ns), counted from the movie's first frame as a
// player's clock counts: its start, and the start of the frame after it.
struct FrameSpan {
  LONGLONG start = 0;
  LONGLONG end = 0;
};

// A movie opened for reading single frames: the capture worker knows only this.
class FrameSource {
 public:
  FrameSource() = default;
  virtual ~FrameSource() = default;
  FrameSource(const FrameSource&) = delete;
  FrameSource& operator=(const FrameSource&) = delete;

  // Opens the movie at `path` (UTF-8). True when frames can be read; else false with the
  // message for the user in `failure`.
  virtual bool Open(const char* path, TextBuffer& failure) = 0;
  // Size of the whole frames FrameAt gives.
  virtual SIZE FrameSize() const = 0;
  // The size the pictures are shown at: the frame size, widened where the pixels are not square.
  // The sheet is laid out for it; the cells are scaled straight from the frames.
  virtual SIZE ShownSize() const { return FrameSize(); }
  // The size every cell's picture is drawn at. A source may then give fewer lines than a whole
  // frame where that shows the same, such as one field of an interlaced picture.
  virtual void PlanCells(SIZE drawn) { (void)drawn; }
  // The moments that can be asked for, in 100-ns units from the start of the movie.
  virtual void SeekableRange(LONGLONG& earliest, LONGLONG& latest) = 0;
  // Copies the frame shown at `moment` into `frame`, a 32-bit bottom-up image of FrameSize(); a
  // source that gives a picture of another size (one field) makes `frame` over at that size.
  // True when a frame was copied.
  virtual bool FrameAt(LONGLONG moment, DibImage& frame) = 0;
  // Where the frame the last successful FrameAt gave lies; false when the source cannot tell.
  // Whether reading the frame right after the last one given costs about one frame's decoding;
  // false where every read is a seek of its own.
  virtual bool ReadsOnCheaply() const { return true; }
  virtual bool LastFrameSpan(FrameSpan& span) const {
    (void)span;
    return false;
  }
  // Fills in what the source knows of the movie's streams: frame rate and codecs.
  virtual void DescribeStreams(MovieSummary& summary) const { (void)summary; }
  // The moments FrameAt will be asked for next, in this order: `count` of them, `first` and
  // every `interval` after it. A source may start reading them ahead; it must still give any
  // moment asked for.
  virtual void ExpectMoments(LONGLONG first, LONGLONG interval, int count) {
    (void)first;
    (void)interval;
    (void)count;
  }
  // The cores the source's reading may keep busy, where several movies are read at once; 0 for
  // all the process may use.
  virtual void UseCores(int cores) { (void)cores; }
  // Lets go of the movie; safe after a failed Open and safe twice.
  virtual void Close() = 0;
};
