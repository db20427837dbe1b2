#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
class LibavCallClock;
class LibavTimeline;

// The decoder of a movie's video stream, and where it stands: it seeks the demuxer, sends it
// packets and receives the pictures, and finds the one that shows at a moment. Palette movies
// get their palette with the first packet after every seek and in every new decoder.
class LibavDecoder {
 public:
  // What reading has cost since the decoder was opened: seeks, those of them that landed after
  // their moment and were made again further back, and frames the decoder gave.
  struct ReadCounts {
    int seeks = 0;
    int lateSeeks = 0;
    int frames = 0;
  };

  LibavDecoder(const LibavCallClock& clock, LibavTimeline& timeline)
      : clock_(clock), timeline_(timeline) {}
  ~LibavDecoder() { Close(); }
  LibavDecoder(const LibavDecoder&) = delete;
  LibavDecoder& operator=(const LibavDecoder&) = delete;

  // Opens a decoder of `stream` in `format` running `threads` threads (0: as many as the
  // libraries choose). False when there is none, or the stream says no picture size.
  bool Open(AVFormatContext* format, int stream, int threads);
  // Opens the decoder again with another number of threads. It starts from nothing: the next
  // Locate seeks. False when it could not be opened: IsOpen is then false.
  bool Reopen(int threads);
  bool IsOpen() const { return codec_ != nullptr; }
  void Close();

  // The size of a picture as decoded, and about what one takes in memory.
  SIZE FrameSize() const { return frameSize_; }
  int64_t PictureBytes() const;
  // About how many pictures the decoder keeps for itself with one thread, as the stream says:
  // its references, the pictures held back for reordering, and the one it decodes.
  int DecoderPictures() const;
  ReadCounts Counts() const { return counts_; }

  // Keeps the palette the first packet carries, before anything else reads or seeks.
  void CatchPalette();
  // The latest display time of the pictures decoded reading on from where the file stands to its
  // end; AV_NOPTS_VALUE when none was.
  int64_t LatestFrameFromHere();
  // Positions the demuxer at or before `target` and empties the decoder; false when the seek
  // failed.
  bool SeekBefore(int64_t target, int64_t margin);
  // Decodes on until a frame past `target` shows or the stream ends. False when a read failed or
  // the time ran out.
  bool DecodeUpTo(int64_t target);
  // Finds the frame showing at stream time `target` into Shown(); false when none could be.
  bool Locate(int64_t target);
  // The frame showing at the last target.
  const AVFrame* Shown() const { return best_; }
  // The first picture the last DecodeUpTo found, shown at its target or after it; nullptr none.
  const AVFrame* FirstFound() const;

 private:
  // Where the decoder stands since the last seek: all of it starts again at every seek.
  struct Position {
    // Frames up to `decodedUpTo` have been received, and a key frame among them, so decoding on
    // from there gives sound frames.
    bool positioned = false;
    bool sawKeyFrame = false;
    bool ended = false;
    // Whether best_ holds the frame showing at the last target, and ahead_ one received past it.
    bool haveBest = false;
    bool haveAhead = false;
    int64_t decodedUpTo = 0;
    // The latest display time among the packets sent that is not past the moment being decoded
    // to (INT64_MIN, the libraries' "no time", for none).
    int64_t highestSent = INT64_MIN;
    // Whether a key frame's packet was sent, and the display time of the last key frame decoded.
    bool sentKeyFrame = false;
    int64_t lastKeyFrame = INT64_MIN;
    // Whether the key frames come at most a key-frame distance apart: only after a first seek.
    bool trustKeyFrameDistance = false;
    bool paletteSent = false;
  };

  bool OpenCodec(int threads);
  // Whether decoding on from where the decoder stands reaches `target` with no more work than a
  // seek: the moment is within `window` of the last frame, or no key frame lies between (in
  // MPEG streams: the moment is closer than a key-frame distance).
  bool CanDecodeOn(int64_t target, int64_t window) const;
  // The next frame in display order into received_; false at the end of the stream or on
  // failure. With a `target` (INT64_MIN for none), pictures that cannot be the one shown at it
  // may be left undecoded.
  bool NextFrame(int64_t target = INT64_MIN);
  // False when the decoder can take no more packets; a damaged one is left out.
  bool SendPacket(int64_t target);

  const LibavCallClock& clock_;
  LibavTimeline& timeline_;
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  // The frame showing at the last target, the newest frame received, and one received past the
  // last target, kept for the next call.
  AVFrame* best_ = nullptr;
  AVFrame* received_ = nullptr;
  AVFrame* ahead_ = nullptr;
  SIZE frameSize_ = {0, 0};
  bool stampsDisplayTimes_ = false;
  Position state_;
  ReadCounts counts_;
  // The palette of a palette movie, which the container gives once, with its first packet.
  std::vector<uint8_t> palette_;
};
