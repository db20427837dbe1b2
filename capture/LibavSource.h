#pragma once
#include <windows.h>

#include <cstdint>

#include "capture/FrameSource.h"
#include "capture/LibavCallClock.h"
#include "capture/LibavDecoder.h"
#include "capture/LibavTimeline.h"
#include "capture/LibraryOpen.h"
#include "capture/PictureConverter.h"
#include "imaging/DisplayFacts.h"

struct AVFormatContext;
struct AVFrame;

// Frames through FFmpeg's libraries. It picks the frame of a moment itself: the frame whose
// display interval holds the moment, counted from the movie's first frame, whatever the
// container's own clock says. Every call is bounded in time, so a broken file cannot hang it.
class LibavSource : public FrameSource {
 public:
  // How an open ended: the file holds no movie the libraries know, a movie without a video
  // stream, a movie in a container they know by its content whose header is broken, or something
  // else went wrong (a missing file, a codec left out of the build).
  using OpenResult = LibraryOpen;

  LibavSource();
  // Silences the libraries' log for the whole process: once, at start-up, before any thread
  // uses them.
  static void QuietLibraries();
  ~LibavSource() override;

  bool Open(const char* path, TextBuffer& failure) override;
  // The size of a whole picture as FrameAt gives it: stored, turned as the movie says.
  SIZE FrameSize() const override { return converter_.FrameSize(); }
  SIZE ShownSize() const override { return display_.ShownSize(); }
  void PlanCells(SIZE drawn) override { converter_.PlanCells(drawn); }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  bool LastFrameSpan(FrameSpan& span) const override;
  void DescribeStreams(MovieSummary& summary) const override;
  void Close() override;

  // Where `picture`, one of the open movie's decoded pictures, lies.
  FrameSpan SpanOf(const AVFrame* picture) const;

  // Opens the movie at `path` (UTF-8).
  OpenResult OpenMovie(const char* path);
  // What opening a movie measured, and how its pictures are converted and decoded: enough to
  // open it a second time without measuring again.
  struct Measurements {
    int stream = -1;
    int codecId = 0;
    int64_t length = 0;
    int64_t keyFrameDistance = 0;
    DisplayFacts display;
    PictureConverter::Way way = PictureConverter::Way::kLibrary;
    SIZE drawn = {0, 0};
    int decoderThreads = 0;
  };
  // The open movie's; a stream of -1 when none is open.
  Measurements Measured() const;
  // Opens the movie at `path` again, as another source measured it.
  OpenResult OpenBeside(const Measurements& measured, const char* path);
  // Whether the open movie is an MPEG program or transport stream: containers without an
  // index, where seeking by time is only approximate.
  bool IsMpegStream() const { return timeline_.IsMpegStream(); }
  // What the stream says about how its pictures are shown.
  const DisplayFacts& Display() const { return display_; }
  // How FrameAt converts pictures, chosen once per movie; after Open, the libraries' own way, or
  // tone mapping for HDR.
  void UseConversion(PictureConverter::Way way);
  // The picture FrameAt would convert, as the decoder gave it: `picture` takes a reference.
  bool PictureAt(LONGLONG moment, AVFrame* picture);
  // Sets `converter` up to convert this movie's pictures as FrameAt does.
  void SetUpConverter(PictureConverter& converter) const { converter.CopySetUp(converter_); }
  // About what one decoded picture takes in memory.
  int64_t PictureBytes() const;
  // About how many pictures a decoder of this movie keeps for itself with one thread.
  int DecoderPictures() const { return decoder_.DecoderPictures(); }
  // How many threads the decoder runs; 0, the default after every Close, lets the libraries
  // choose. Takes effect at once on an open movie. False when the decoder could not be opened
  // again.
  bool UseDecoderThreads(int threads);
  // Whether a key frame lies after the frame of `earlier` and at or before the moment `later`:
  // from there, `later` takes no more decoding than reading on from `earlier`. Per the
  // container's index; in MPEG streams, which keep none, when the moments lie a key-frame
  // distance apart (false while the distance is unknown).
  bool KeyFrameBetween(LONGLONG earlier, LONGLONG later) const;
  // What reading has cost since the movie was opened (the open's own reading included): seeks,
  // those of them that landed after their moment and were made again further back, and
  // frames the decoder gave.
  using ReadCounts = LibavDecoder::ReadCounts;
  ReadCounts Counts() const { return decoder_.Counts(); }
  // While on, every read and open gives up at once, from any thread.
  void AbortReads(bool on) { clock_.Abort(on); }
  // What one FrameAt may take at most before it gives up.
  static constexpr DWORD kCallTimeoutMs = LibavCallClock::kCallTimeoutMs;

 private:
  // Opens the movie, measuring it unless `measured` says what another opening found.
  OpenResult OpenFile(const char* path, const Measurements* measured);
  // Opens the container at `utf8Path` and finds its video stream.
  OpenResult OpenContainer(const char* utf8Path);
  // Reads the display facts of the open stream; HDR metadata may take its first picture.
  void ReadDisplayFacts();
  // Puts the frame showing at `moment` into the decoder's Shown(); false when none could be found.
  bool Locate(LONGLONG moment);

  LibavCallClock clock_;
  LibavTimeline timeline_{clock_};
  LibavDecoder decoder_{clock_, timeline_};
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
  PictureConverter converter_;
  DisplayFacts display_;
  // Where the frame the last FrameAt gave lies, while haveSpan_.
  FrameSpan lastSpan_;
  bool haveSpan_ = false;
  int decoderThreads_ = 0;
  // Whether the reads have their number of threads yet: until then the one used to measure.
  bool threadsChosen_ = false;
};
