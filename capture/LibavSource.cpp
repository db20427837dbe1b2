#include "capture/LibavSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <vector>

#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/Utf8Path.h"
#include "capture/EngineChoice.h"
#include "capture/LibavStreamFacts.h"

LibavSource::LibavSource() = default;

void LibavSource::QuietLibraries() {
  // The libraries' own complaints about damaged data would go to the console of a program
  // that has none; what matters reaches the user as a black cell or a message.
  av_log_set_level(AV_LOG_QUIET);
}

LibavSource::~LibavSource() {
  Close();
}

bool LibavSource::Open(const char* path, TextBuffer& failure) {
  switch (OpenMovie(path)) {
    case OpenResult::kOpened:
      return true;
    case OpenResult::kNoVideo:
    case OpenResult::kDamaged:
      failure.Assign(ProgramText::Get(IDS_NO_VIDEO));
      return false;
    default:
      failure.Assign(ProgramText::Get(IDS_UNSUPPORTED_FORMAT));
      return false;
  }
}

LibavSource::OpenResult LibavSource::OpenMovie(const char* path) {
  return OpenFile(path, nullptr);
}

LibavSource::OpenResult LibavSource::OpenBeside(const Measurements& measured, const char* path) {
  if (measured.stream < 0)
    return OpenResult::kFailed;
  return OpenFile(path, &measured);
}

LibavSource::Measurements LibavSource::Measured() const {
  Measurements measured;
  if (!format_ || !decoder_.IsOpen())
    return measured;
  measured.stream = stream_;
  measured.codecId = format_->streams[stream_]->codecpar->codec_id;
  measured.length = timeline_.Length();
  measured.keyFrameDistance = timeline_.KeyFrameDistance();
  measured.display = display_;
  measured.way = converter_.GetWay();
  measured.drawn = converter_.Drawn();
  measured.decoderThreads = decoderThreads_;
  return measured;
}

LibavSource::OpenResult LibavSource::OpenContainer(const char* utf8Path) {
  format_ = avformat_alloc_context();
  if (!format_)
    return OpenResult::kFailed;
  clock_.Attach(format_);
  // On failure the context is freed and the pointer cleared.
  const int opened = avformat_open_input(&format_, utf8Path, nullptr, nullptr);
  if (opened < 0) {
    // Unreadable, or ended before its header did (Matroska says so as an I/O error): damaged if
    // a demuxer knows it by its bytes.
    if (opened != AVERROR_INVALIDDATA && opened != AVERROR_EOF && opened != AVERROR(EIO))
      return OpenResult::kFailed;
    if (KnownByContent(utf8Path))
      return OpenResult::kDamaged;
    return opened == AVERROR_INVALIDDATA ? OpenResult::kNotAMovie : OpenResult::kFailed;
  }
  // A damaged file may still give its streams' parameters, so a failure here is not final.
  avformat_find_stream_info(format_, nullptr);
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ == AVERROR_STREAM_NOT_FOUND) {
    Close();
    return OpenResult::kNoVideo;
  }
  return OpenResult::kOpened;
}

LibavSource::OpenResult LibavSource::OpenFile(const char* path, const Measurements* measured) {
  Close();
  clock_.Start();
  if (measured)
    decoderThreads_ = measured->decoderThreads;
  std::vector<char> utf8;
  if (!ToUtf8Path(path, utf8))
    return OpenResult::kFailed;
  const OpenResult found = OpenContainer(utf8.data());
  if (found != OpenResult::kOpened)
    return found;
  // The same movie must show the same stream, or nothing measured holds.
  const bool sameStream =
      !measured || (stream_ == measured->stream &&
                    format_->streams[stream_]->codecpar->codec_id == measured->codecId);
  // Measured with one decoder thread: a pool of them takes tens of milliseconds to start under
  // Wine, and the reads may want one thread each anyway (ParallelReader). They choose their own.
  threadsChosen_ = measured != nullptr;
  if (!measured)
    decoderThreads_ = 1;
  if (stream_ < 0 || !sameStream) {
    Close();
    return OpenResult::kFailed;
  }
  if (!decoder_.Open(format_, stream_, decoderThreads_)) {
    // With a decoder for it, a video stream that says no picture size is broken (a file cut
    // short, say); without one, a DirectShow filter may still know the codec.
    const bool known = avcodec_find_decoder(format_->streams[stream_]->codecpar->codec_id);
    Close();
    return known ? OpenResult::kDamaged : OpenResult::kFailed;
  }
  decoder_.CatchPalette();
  timeline_.Read(format_, stream_);
  if (measured) {
    // Measuring reads the file's end, its first key frames and perhaps a picture: once is enough.
    timeline_.Take(measured->length, measured->keyFrameDistance);
    display_ = measured->display;
    converter_.SetUp(display_, measured->way);
    converter_.PlanCells(measured->drawn);
  } else {
    timeline_.Measure([this] { return decoder_.LatestFrameFromHere(); });
    ReadDisplayFacts();
    // Read alone, as a benchmark does, the movie is still converted as its plan says.
    converter_.SetUp(display_, ChooseEngine({LibraryOpen::kOpened, display_}).conversion);
  }
  // A container read whole whose video cannot even be sought to its start is broken.
  if (!decoder_.SeekBefore(timeline_.Start(), 0)) {
    Close();
    return OpenResult::kDamaged;
  }
  return OpenResult::kOpened;
}

void LibavSource::ReadDisplayFacts() {
  DisplayFacts facts = ReadStreamDisplayFacts(format_, stream_, decoder_.FrameSize());
  // HEVC carries its light levels in the pictures: the first one says it for the movie.
  const int64_t start = timeline_.Start();
  if (facts.IsHdr() && facts.maxContentLightNits <= 0 && facts.masteringPeakNits <= 0 &&
      decoder_.SeekBefore(start, 0) && decoder_.DecodeUpTo(start)) {
    if (const AVFrame* first = decoder_.FirstFound())
      TakePictureLightLevels(first, facts);
  }
  display_ = facts;
}

void LibavSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = 0;
  latest = format_ ? timeline_.MediaLength() : 0;
}

bool LibavSource::KeyFrameBetween(LONGLONG earlier, LONGLONG later) const {
  if (!format_ || !decoder_.IsOpen())
    return false;
  return timeline_.KeyFrameBetween(earlier, later);
}

bool LibavSource::UseDecoderThreads(int threads) {
  threadsChosen_ = true;
  if (threads == decoderThreads_)
    return decoder_.IsOpen() || !format_;
  decoderThreads_ = threads;
  if (!format_)
    return true;
  return decoder_.Reopen(threads);
}

bool LibavSource::FrameAt(LONGLONG moment, DibImage& frame) {
  haveSpan_ = Locate(moment) && converter_.Convert(decoder_.Shown(), frame);
  if (haveSpan_)
    lastSpan_ = SpanOf(decoder_.Shown());
  return haveSpan_;
}

bool LibavSource::PictureAt(LONGLONG moment, AVFrame* picture) {
  av_frame_unref(picture);
  return Locate(moment) && av_frame_ref(picture, decoder_.Shown()) == 0;
}

bool LibavSource::Locate(LONGLONG moment) {
  // Nobody chose: the library's own number of threads.
  if (!threadsChosen_ && !UseDecoderThreads(0))
    return false;
  if (!format_ || !decoder_.IsOpen())
    return false;
  clock_.Start();
  return decoder_.Locate(timeline_.ToStreamTime(moment));
}

void LibavSource::DescribeStreams(MovieSummary& summary) const {
  if (!format_ || stream_ < 0)
    return;
  const AVStream* video = format_->streams[stream_];
  const AVRational rate =
      video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    summary.rateNumerator = rate.num;
    summary.rateDenominator = rate.den;
  }
  summary.videoCodec = CodecName(video->codecpar->codec_id);
  const int audio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, stream_, nullptr, 0);
  if (audio >= 0)
    summary.audioCodec = CodecName(format_->streams[audio]->codecpar->codec_id);
}

bool LibavSource::LastFrameSpan(FrameSpan& span) const {
  if (haveSpan_)
    span = lastSpan_;
  return haveSpan_;
}

FrameSpan LibavSource::SpanOf(const AVFrame* picture) const {
  return format_ ? timeline_.SpanOf(picture) : FrameSpan();
}

void LibavSource::UseConversion(PictureConverter::Way way) {
  if (!format_)
    return;
  const SIZE drawn = converter_.Drawn();
  converter_.SetUp(display_, way);
  converter_.PlanCells(drawn);
}

int64_t LibavSource::PictureBytes() const {
  return decoder_.PictureBytes();
}

void LibavSource::Close() {
  haveSpan_ = false;
  converter_.Reset();
  decoder_.Close();
  timeline_.Reset();
  avformat_close_input(&format_);
  stream_ = -1;
  display_ = DisplayFacts();
  decoderThreads_ = 0;
  threadsChosen_ = false;
}
