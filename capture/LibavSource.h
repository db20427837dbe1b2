#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "capture/FrameSource.h"
#include "capture/PictureConverter.h"
#include "imaging/DisplayFacts.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// Frames through FFmpeg's libraries. It picks the frame of a moment itself: the frame whose
// display interval holds the moment, counted from the movie's first frame, whatever the
// container's own clock says. Every call is bounded in time, so a broken file cannot hang it.
class LibavSource : public FrameSource {
 public:
  // How an open ended: the file holds no movie the libraries know, a movie without a video
  // stream, a movie in a container they know by its content whose header is broken, or something
  // else went wrong (a missing file, a codec left out of the build).
  enum class OpenResult { kOpened, kNotAMovie, kNoVideo, kDamaged, kFailed };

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

  // Opens the movie at `path` (code page 932).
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
  bool IsMpegStream() const { return mpegStream_; }
  // What the stream says about how its pictures are shown.
  const DisplayFacts& Display() const { return display_; }
  // How FrameAt converts pictures, chosen once per movie; after Open, the libraries' own way, or
  // tone mapping for HDR.
  void UseConversion(PictureConverter::Way way);
  PictureConverter::Way Conversion() const { return converter_.GetWay(); }
  // The picture FrameAt would convert, as the decoder gave it: `picture` takes a reference.
  bool PictureAt(LONGLONG moment, AVFrame* picture);
  // Sets `converter` up to convert this movie's pictures as FrameAt does.
  void SetUpConverter(PictureConverter& converter) const { converter.CopySetUp(converter_); }
  // About what one decoded picture takes in memory.
  int64_t PictureBytes() const;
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
  struct ReadCounts {
    int seeks = 0;
    int lateSeeks = 0;
    int frames = 0;
  };
  ReadCounts Counts() const { return counts_; }
  // While on, every read and open gives up at once, from any thread.
  void AbortReads(bool on) { aborted_.store(on); }
  // What one FrameAt may take at most before it gives up.
  static constexpr DWORD kCallTimeoutMs = 15000;

 private:
  struct Decoded;

  // The libraries' interrupt callback, whose type wants an int: nonzero to give up.
  static int Interrupted(void* source);
  // Opens the movie, measuring it unless `measured` says what another opening found.
  OpenResult OpenFile(const char* path, const Measurements* measured);
  void StartClock();
  bool OpenDecoder();
  bool OpenCodec();
  // Reads the display facts of the open stream; HDR metadata may take its first picture.
  void ReadDisplayFacts();
  int64_t ToStreamTime(LONGLONG moment) const;
  // Where the key frame at or before `target` starts, per the index; AV_NOPTS_VALUE unknown.
  int64_t KeyFrameBefore(int64_t target) const;
  // The movie's length in the stream's time base, from its first frame to the end of its last.
  int64_t MeasureLength();
  int64_t LastFrameEnd();
  // The latest time `readFromHere` finds reading on from a byte position near the file's end:
  // the last 256 KB first, four times as much while it finds none, the whole file at most.
  int64_t LatestInTail(const std::function<int64_t()>& readFromHere);
  // The longest distance between the first few key frames of an MPEG stream, in stream units;
  // 0 for other containers or when fewer than two were found.
  int64_t MeasureKeyFrameDistance();
  // Keeps the palette the first packet carries, before anything else reads or seeks.
  void CatchPalette();
  // Whether the index says every frame is a key frame of a codec that is not intra-only.
  bool IndexCallsEveryFrameKey() const;
  // Where the stream's last packet ends, from the packets at the end of the file; for
  // containers that stamp every packet. AV_NOPTS_VALUE when none was found.
  int64_t LastPacketEnd();
  // The latest end of a packet of the stream, reading on from where the file stands.
  int64_t LatestPacketEnd();
  // Where an MP4 track's last shown frame ends, from its last packets; AV_NOPTS_VALUE unknown.
  int64_t ShownTrackEnd(int64_t trackLength);
  // Learns a longer key-frame distance from the key frames decoded one after another.
  void NoteKeyFrame(int64_t pts);
  // How far before a moment a seek in an MPEG stream starts, so as to land before it.
  int64_t MpegSeekMargin() const;
  // Whether decoding on from where the decoder stands reaches `target` with no more work than a
  // seek: the moment is within `window` of the last frame, or no key frame lies between (in
  // MPEG streams: the moment is closer than a key-frame distance).
  bool CanDecodeOn(int64_t target, int64_t window) const;
  // Positions the demuxer at or before `target` and empties the decoder; false when the seek
  // failed.
  bool SeekBefore(int64_t target, int64_t margin);
  // Decodes on until a frame past `target` shows or the stream ends; the frame showing at
  // `target` is then in best_. False when a read failed or the time ran out.
  bool DecodeUpTo(int64_t target);
  // The next frame in display order into received_; false at the end of the stream or on
  // failure.
  // With a `target` (INT64_MIN, the libraries' "no time", for none), pictures that cannot be
  // the one shown at it may be left undecoded.
  bool NextFrame(int64_t target = INT64_MIN);
  // False when the decoder can take no more packets; a damaged one is left out.
  bool SendPacket(int64_t target);
  // Puts the frame showing at `moment` into best_; false when none could be found.
  bool Locate(LONGLONG moment);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  // The frame showing at the last target, the newest frame received, and one received past the
  // last target, kept for the next call.
  AVFrame* best_ = nullptr;
  AVFrame* received_ = nullptr;
  AVFrame* ahead_ = nullptr;
  PictureConverter converter_;
  DisplayFacts display_;
  int stream_ = -1;
  SIZE frameSize_ = {0, 0};
  bool mpegStream_ = false;
  bool stampsDisplayTimes_ = false;
  // The latest display time among the packets sent since the last seek that is not past the
  // moment being decoded to.
  int64_t highestSent_ = INT64_MIN;
  // Stream time of the first frame, the length, and one frame's duration, in stream units.
  int64_t start_ = 0;
  int64_t length_ = 0;
  int64_t frameDuration_ = 1;
  // Where the decoder stands: frames up to `decodedUpTo_` have been received since the last
  // seek, and a key frame among them, so decoding on from there gives sound frames.
  bool positioned_ = false;
  bool sawKeyFrame_ = false;
  bool ended_ = false;
  bool haveBest_ = false;
  // Where the frame the last FrameAt gave lies, while haveSpan_.
  FrameSpan lastSpan_;
  bool haveSpan_ = false;
  bool haveAhead_ = false;
  int64_t decodedUpTo_ = 0;
  // Whether a key frame's packet was sent since the last seek, and the display time of the last
  // key frame decoded since then.
  bool sentKeyFrame_ = false;
  int64_t lastKeyFrame_ = INT64_MIN;
  // An MPEG stream's key-frame distance in stream units, 0 unknown.
  int64_t keyFrameDistance_ = 0;
  ReadCounts counts_;
  ULONGLONG deadline_ = 0;
  std::atomic<bool> aborted_{false};
  int decoderThreads_ = 0;
  // Whether the reads have their number of threads yet: until then the one used to measure.
  bool threadsChosen_ = false;
  // Whether the key frames after a seek come at most keyFrameDistance_ apart.
  bool trustKeyFrameDistance_ = false;
  // An index that calls every frame a key frame in a codec whose frames build on the ones before
  // (old QuickTime and Windows codecs): only the start is a place to decode from.
  bool keysUntrusted_ = false;
  // The palette of a palette movie, which the container gives once, with its first packet: sent
  // again with the first packet after every seek and to every new decoder.
  std::vector<uint8_t> palette_;
  bool paletteSent_ = false;
};
