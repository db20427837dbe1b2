#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "capture/FrameSource.h"

struct AVFormatContext;
struct AVFrame;
struct AVPacket;
class LibavCallClock;

// A video stream's clock, in the stream's own units: where its first frame starts, how long one
// frame and the whole movie last, where key frames lie (per the container's index, or in MPEG
// streams, which keep none, how far apart they come), and where to start decoding for a moment.
class LibavTimeline {
 public:
  // Packets one call may read; a stream whose clock never reaches the moment stops here.
  static constexpr int kPacketLimit = 200000;

  explicit LibavTimeline(const LibavCallClock& clock) : callClock_(clock) {}
  ~LibavTimeline() { Reset(); }
  LibavTimeline(const LibavTimeline&) = delete;
  LibavTimeline& operator=(const LibavTimeline&) = delete;

  // The display time of a decoded picture, the libraries' best guess first.
  static int64_t FramePts(const AVFrame* picture);

  // Reads what the open `format` says of the clock of its video stream `stream`.
  void Read(AVFormatContext* format, int stream);
  // Measures the length and an MPEG stream's key-frame distance: reads the file's end and its
  // first key frames. `latestFrame` decodes on from where the file stands and gives the latest
  // display time it finds (AV_NOPTS_VALUE none).
  void Measure(const std::function<int64_t()>& latestFrame);
  // Takes the length and key-frame distance another opening of the movie measured.
  void Take(int64_t length, int64_t keyFrameDistance);
  void Reset();

  bool IsMpegStream() const { return values_.mpeg; }
  // An index that calls every frame a key frame in a codec whose frames build on the ones before
  // (old QuickTime and Windows codecs): only the start is a place to decode from.
  bool KeysUntrusted() const { return values_.keysUntrusted; }
  int64_t Start() const { return values_.start; }
  int64_t Length() const { return values_.length; }
  int64_t FrameDuration() const { return values_.frameDuration; }
  // An MPEG stream's key-frame distance, 0 unknown.
  int64_t KeyFrameDistance() const { return values_.keyFrameDistance; }

  // Milliseconds as stream units.
  int64_t FromMs(int64_t ms) const;
  // A moment of the capture interface, counted from the first frame, as stream time.
  int64_t ToStreamTime(LONGLONG moment) const;
  // The length in the capture interface's units.
  LONGLONG MediaLength() const;
  // Where `picture` lies, counted from the first frame.
  FrameSpan SpanOf(const AVFrame* picture) const;

  // Where the key frame at or before `target` starts, per the index; AV_NOPTS_VALUE unknown.
  int64_t KeyFrameBefore(int64_t target) const;
  // Whether a key frame lies after the frame of moment `earlier` and at or before `later`.
  bool KeyFrameBetween(LONGLONG earlier, LONGLONG later) const;
  // How far before a moment a seek in an MPEG stream starts, so as to land before it.
  int64_t MpegSeekMargin() const;
  // The margin of the next seek after one that landed after its moment.
  int64_t WiderSeekMargin(int64_t margin) const;
  // Learns a longer key-frame distance from two key frames decoded one after another.
  void NoteKeyFrames(int64_t previous, int64_t next);

 private:
  struct Values {
    bool mpeg = false;
    bool keysUntrusted = false;
    // Stream time of the first frame, the length, and one frame's duration.
    int64_t start = 0;
    int64_t length = 0;
    int64_t frameDuration = 1;
    int64_t keyFrameDistance = 0;
  };
  // Whether the index says every frame is a key frame of a codec that is not intra-only.
  bool IndexCallsEveryFrameKey() const;
  // The movie's length, from its first frame to the end of its last.
  int64_t MeasureLength(const std::function<int64_t()>& latestFrame);
  // The latest time `readFromHere` finds reading on from a byte position near the file's end:
  // the last 256 KB first, four times as much while it finds none, the whole file at most.
  int64_t LatestInTail(const std::function<int64_t()>& readFromHere);
  int64_t LastFrameEnd(const std::function<int64_t()>& latestFrame);
  // Where the stream's last packet ends, from the packets at the end of the file; for
  // containers that stamp every packet. AV_NOPTS_VALUE when none was found.
  int64_t LastPacketEnd();
  // The latest end of a packet of the stream, reading on from where the file stands.
  int64_t LatestPacketEnd();
  // Where an MP4 track's last shown frame ends, from its last packets; AV_NOPTS_VALUE unknown.
  int64_t ShownTrackEnd(int64_t trackLength);
  // The longest distance between the first few key frames of an MPEG stream; 0 for other
  // containers or when fewer than two were found.
  int64_t MeasureKeyFrameDistance();

  const LibavCallClock& callClock_;
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
  // Read with while measuring.
  AVPacket* packet_ = nullptr;
  Values values_;
};
