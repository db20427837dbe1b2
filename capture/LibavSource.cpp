#include "capture/LibavSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/TextBuffer.h"
#include "capture/CaptureTexts.h"
#include "imaging/DibImage.h"
#include "imaging/FrameOrientation.h"

namespace {

// The 100-ns units of the capture interface.
constexpr AVRational kMediaTime = {1, 10000000};
// Containers without an index seek only near a time: to a packet decoded before it, from where
// the next key frame may lie up to a key-frame distance on, and is shown a few frames after it
// is decoded. Starting that far and these frames before the moment lands before it; this far
// when the distance is unknown, and further on every retry.
constexpr int kMpegSeekSlackFrames = 4;
constexpr int64_t kMpegSeekMarginMs = 1000;
constexpr int kSeekAttempts = 6;
// Decoding on is cheaper than a seek when the next moment is this close to the last frame (in
// MPEG streams, closer than a key-frame distance when it is known).
constexpr int64_t kDecodeOnWindowMs = 1000;
// An MPEG stream's key-frame distance: from the packets of its first few key frames, read
// without decoding within this much of its clock; distances learnt later count up to it too.
constexpr int kKeyFramesMeasured = 4;
constexpr int64_t kKeyFrameScanMs = 10000;
// What the end of a file is searched for its last frame, growing until one is found.
constexpr int64_t kTailBytes = 256 * 1024;
// Packets one call may read; a stream whose clock never reaches the moment stops here.
constexpr int kPacketLimit = 200000;

// MPEG transport and program streams (and raw MPEG video), by FFmpeg's demuxer names.
bool IsMpegContainer(const AVInputFormat* format) {
  return format &&
         (std::strcmp(format->name, "mpegts") == 0 || std::strcmp(format->name, "mpeg") == 0 ||
          std::strcmp(format->name, "mpegvideo") == 0);
}

// QuickTime and MP4, by FFmpeg's demuxer name.
bool IsMovContainer(const AVInputFormat* format) {
  return format && std::strcmp(format->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0;
}

// Containers whose packets carry the time their picture is shown, by FFmpeg's demuxer names. An
// MPEG stream's packets carry it as their PES time stamp; those that share a packet have none.

bool StampsDisplayTimes(const AVInputFormat* format) {
  return format &&
         (IsMovContainer(format) ||
          std::strcmp(format->name, "matroska,webm") == 0 ||
          std::strcmp(format->name, "mpegts") == 0 || std::strcmp(format->name, "mpeg") == 0);
}

// A code-page-932 path as the UTF-8 the libraries' file protocol takes on Windows.
bool ToUtf8Path(const char* path, std::vector<char>& utf8) {
  const int wideUnits = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wideUnits <= 0)
    return false;
  std::vector<wchar_t> wide(static_cast<size_t>(wideUnits));
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wideUnits))
    return false;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return false;
  utf8.assign(static_cast<size_t>(bytes), '\0');
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), bytes, nullptr, nullptr) > 0;
}

// The names players show; others as the libraries name them.
std::string CodecName(AVCodecID id) {
  static const struct {
    AVCodecID id;
    const char* name;
  } kNames[] = {
      {AV_CODEC_ID_H264, "H.264"},        {AV_CODEC_ID_HEVC, "HEVC"},
      {AV_CODEC_ID_MPEG2VIDEO, "MPEG-2"}, {AV_CODEC_ID_MPEG1VIDEO, "MPEG-1"},
      {AV_CODEC_ID_MPEG4, "MPEG-4"},      {AV_CODEC_ID_AV1, "AV1"},
      {AV_CODEC_ID_VP9, "VP9"},           {AV_CODEC_ID_VP8, "VP8"},
      {AV_CODEC_ID_WMV1, "WMV7"},         {AV_CODEC_ID_WMV2, "WMV8"},
      {AV_CODEC_ID_WMV3, "WMV9"},         {AV_CODEC_ID_VC1, "VC-1"},
      {AV_CODEC_ID_MJPEG, "Motion JPEG"}, {AV_CODEC_ID_PRORES, "ProRes"},
      {AV_CODEC_ID_DNXHD, "DNxHD"},       {AV_CODEC_ID_CFHD, "CineForm"},
      {AV_CODEC_ID_DVVIDEO, "DV"},        {AV_CODEC_ID_CINEPAK, "Cinepak"},
      {AV_CODEC_ID_THEORA, "Theora"},     {AV_CODEC_ID_RV10, "RealVideo 1"},
      {AV_CODEC_ID_RV20, "RealVideo 2"},  {AV_CODEC_ID_RV30, "RealVideo 3"},
      {AV_CODEC_ID_RV40, "RealVideo 4"},  {AV_CODEC_ID_AAC, "AAC"},
      {AV_CODEC_ID_AC3, "AC-3"},          {AV_CODEC_ID_EAC3, "E-AC-3"},
      {AV_CODEC_ID_MP3, "MP3"},           {AV_CODEC_ID_MP2, "MP2"},
      {AV_CODEC_ID_OPUS, "Opus"},         {AV_CODEC_ID_VORBIS, "Vorbis"},
      {AV_CODEC_ID_FLAC, "FLAC"},         {AV_CODEC_ID_WMAV2, "WMA"},
      {AV_CODEC_ID_PCM_S16LE, "PCM"},     {AV_CODEC_ID_PCM_S24LE, "PCM"},
  };
  for (const auto& known : kNames) {
    if (known.id == id)
      return known.name;
  }
  const char* name = avcodec_get_name(id);
  return name ? name : "";
}

// Whether a demuxer recognises the file by its bytes, not by its name alone.
bool KnownByContent(const char* utf8Path) {
  AVIOContext* io = nullptr;
  if (avio_open(&io, utf8Path, AVIO_FLAG_READ) < 0)
    return false;
  const AVInputFormat* format = nullptr;
  const int score = av_probe_input_buffer2(io, &format, utf8Path, nullptr, 0, 0);
  avio_closep(&io);
  return format && score > AVPROBE_SCORE_EXTENSION;
}

int64_t FramePts(const AVFrame* frame) {
  return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

}  // namespace

LibavSource::LibavSource() = default;

void LibavSource::QuietLibraries() {
  // The libraries' own complaints about damaged data would go to the console of a program
  // that has none; what matters reaches the user as a black cell or a message.
  av_log_set_level(AV_LOG_QUIET);
}

LibavSource::~LibavSource() {
  Close();
}

int LibavSource::Interrupted(void* source) {
  const LibavSource* self = static_cast<LibavSource*>(source);
  return self->aborted_.load(std::memory_order_relaxed) || GetTickCount64() > self->deadline_;
}

void LibavSource::StartClock() {
  deadline_ = GetTickCount64() + kCallTimeoutMs;
}

bool LibavSource::Open(const char* path, TextBuffer& failure) {
  switch (OpenMovie(path)) {
    case OpenResult::kOpened:
      return true;
    case OpenResult::kNoVideo:
    case OpenResult::kDamaged:
      failure.Assign(CaptureTexts::kNoVideo);
      return false;
    default:
      failure.Assign(CaptureTexts::kUnsupportedFormat);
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
  if (!format_ || !codec_)
    return measured;
  measured.stream = stream_;
  measured.codecId = format_->streams[stream_]->codecpar->codec_id;
  measured.length = length_;
  measured.keyFrameDistance = keyFrameDistance_;
  measured.display = display_;
  measured.way = converter_.GetWay();
  measured.drawn = converter_.Drawn();
  measured.decoderThreads = decoderThreads_;
  return measured;
}

LibavSource::OpenResult LibavSource::OpenFile(const char* path, const Measurements* measured) {
  Close();
  StartClock();
  if (measured)
    decoderThreads_ = measured->decoderThreads;
  std::vector<char> utf8;
  if (!ToUtf8Path(path, utf8))
    return OpenResult::kFailed;
  format_ = avformat_alloc_context();
  if (!format_)
    return OpenResult::kFailed;
  format_->interrupt_callback.callback = Interrupted;
  format_->interrupt_callback.opaque = this;
  // On failure the context is freed and the pointer cleared.
  const int opened = avformat_open_input(&format_, utf8.data(), nullptr, nullptr);
  if (opened < 0) {
    // Unreadable, or ended before its header did (Matroska says so as an I/O error): damaged if
    // a demuxer knows it by its bytes.
    if (opened != AVERROR_INVALIDDATA && opened != AVERROR_EOF && opened != AVERROR(EIO))
      return OpenResult::kFailed;
    if (KnownByContent(utf8.data()))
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
  // The same movie must show the same stream, or nothing measured holds.
  const bool sameStream =
      !measured || (stream_ == measured->stream &&
                    format_->streams[stream_]->codecpar->codec_id == measured->codecId);
  mpegStream_ = IsMpegContainer(format_->iformat);
  // Measured with one decoder thread: a pool of them takes tens of milliseconds to start under
  // Wine, and the reads may want one thread each anyway (ParallelReader). They choose their own.
  threadsChosen_ = measured != nullptr;
  if (!measured)
    decoderThreads_ = 1;
  if (stream_ < 0 || !sameStream) {
    Close();
    return OpenResult::kFailed;
  }
  if (!OpenDecoder()) {
    // With a decoder for it, a video stream that says no picture size is broken (a file cut
    // short, say); without one, a DirectShow filter may still know the codec.
    const bool known = avcodec_find_decoder(format_->streams[stream_]->codecpar->codec_id);
    Close();
    return known ? OpenResult::kDamaged : OpenResult::kFailed;
  }
  stampsDisplayTimes_ = StampsDisplayTimes(format_->iformat);
  CatchPalette();
  keysUntrusted_ = !mpegStream_ && IndexCallsEveryFrameKey();

  const AVStream* stream = format_->streams[stream_];
  start_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    frameDuration_ = av_rescale_q(1, av_inv_q(rate), stream->time_base);
  if (frameDuration_ <= 0)
    frameDuration_ = 1;
  if (measured) {
    // Measuring reads the file's end, its first key frames and perhaps a picture: once is enough.
    length_ = measured->length;
    keyFrameDistance_ = measured->keyFrameDistance;
    display_ = measured->display;
    converter_.SetUp(display_, measured->way);
    converter_.PlanCells(measured->drawn);
  } else {
    length_ = MeasureLength();
    keyFrameDistance_ = MeasureKeyFrameDistance();
    ReadDisplayFacts();
    // HDR pictures are never right without their tone mapping, whoever reads them.
    converter_.SetUp(
        display_, display_.IsHdr() ? PictureConverter::Way::kHdr : PictureConverter::Way::kLibrary);
  }
  // A container read whole whose video cannot even be sought to its start is broken.
  if (!SeekBefore(start_, 0)) {
    Close();
    return OpenResult::kDamaged;
  }
  return OpenResult::kOpened;
}

namespace {

ColourMatrix MatrixOf(int space) {
  switch (space) {
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_RESERVED:
      return ColourMatrix::kUnspecified;
    case AVCOL_SPC_BT709:
      return ColourMatrix::kBt709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC:
      return ColourMatrix::kBt601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return ColourMatrix::kBt2020;
    default:
      return ColourMatrix::kOther;
  }
}

ColourPrimaries PrimariesOf(int primaries) {
  switch (primaries) {
    case AVCOL_PRI_UNSPECIFIED:
    case AVCOL_PRI_RESERVED:
    case AVCOL_PRI_RESERVED0:
      return ColourPrimaries::kUnspecified;
    case AVCOL_PRI_BT709:
      return ColourPrimaries::kBt709;
    case AVCOL_PRI_BT470BG:
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M:
      return ColourPrimaries::kBt601;
    case AVCOL_PRI_BT2020:
      return ColourPrimaries::kBt2020;
    default:
      return ColourPrimaries::kOther;
  }
}

ColourTransfer TransferOf(int transfer) {
  switch (transfer) {
    case AVCOL_TRC_SMPTE2084:
      return ColourTransfer::kPq;
    case AVCOL_TRC_ARIB_STD_B67:
      return ColourTransfer::kHlg;
    default:
      return ColourTransfer::kSdr;
  }
}

ChromaLocation LocationOf(int location) {
  switch (location) {
    case AVCHROMA_LOC_UNSPECIFIED:
      return ChromaLocation::kUnspecified;
    case AVCHROMA_LOC_LEFT:
      return ChromaLocation::kLeft;
    case AVCHROMA_LOC_CENTER:
      return ChromaLocation::kCenter;
    case AVCHROMA_LOC_TOPLEFT:
      return ChromaLocation::kTopLeft;
    default:
      return ChromaLocation::kOther;
  }
}

FieldOrder FieldOrderOf(int order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return FieldOrder::kProgressive;
    case AV_FIELD_TT:
    case AV_FIELD_TB:
      return FieldOrder::kTopFirst;
    case AV_FIELD_BB:
    case AV_FIELD_BT:
      return FieldOrder::kBottomFirst;
    default:
      return FieldOrder::kUnknown;
  }
}

void TakeMastering(const AVMasteringDisplayMetadata* mastering, DisplayFacts& facts) {
  if (mastering && mastering->has_luminance && mastering->max_luminance.den > 0)
    facts.masteringPeakNits = av_q2d(mastering->max_luminance);
}

void TakeLightLevel(const AVContentLightMetadata* light, DisplayFacts& facts) {
  if (light && light->MaxCLL > 0)
    facts.maxContentLightNits = light->MaxCLL;
}

}  // namespace

void LibavSource::ReadDisplayFacts() {
  AVStream* stream = format_->streams[stream_];
  const AVCodecParameters* p = stream->codecpar;
  DisplayFacts facts;
  facts.stored = frameSize_;
  const AVRational shape = av_guess_sample_aspect_ratio(format_, stream, nullptr);
  facts.sampleAspectNum = shape.num;
  facts.sampleAspectDen = shape.den;
  size_t size = 0;
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (matrix && size >= 9 * sizeof(int32_t)) {
    int32_t values[9];
    std::memcpy(values, matrix, sizeof(values));
    facts.orientation = OrientationFromDisplayMatrix(values);
  }
  facts.matrix = MatrixOf(p->color_space);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(p->format));
  const bool jpegFormat = desc && std::strncmp(desc->name, "yuvj", 4) == 0;
  facts.range = (p->color_range == AVCOL_RANGE_JPEG || jpegFormat) ? ColourRange::kFull
                : p->color_range == AVCOL_RANGE_MPEG               ? ColourRange::kLimited
                                                                   : ColourRange::kUnspecified;
  facts.primaries = PrimariesOf(p->color_primaries);
  facts.transfer = TransferOf(p->color_trc);
  facts.chromaLocation = LocationOf(p->chroma_location);
  facts.fieldOrder = FieldOrderOf(p->field_order);
  TakeMastering(reinterpret_cast<const AVMasteringDisplayMetadata*>(av_stream_get_side_data(
                    stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, nullptr)),
                facts);
  TakeLightLevel(reinterpret_cast<const AVContentLightMetadata*>(
                     av_stream_get_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, nullptr)),
                 facts);
  // HEVC carries its light levels in the pictures: the first one says it for the movie.
  if (facts.IsHdr() && facts.maxContentLightNits <= 0 && facts.masteringPeakNits <= 0 &&
      SeekBefore(start_, 0) && DecodeUpTo(start_)) {
    const AVFrame* first = haveBest_ ? best_ : haveAhead_ ? ahead_ : nullptr;
    if (first) {
      const AVFrameSideData* mastering =
          av_frame_get_side_data(first, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
      const AVFrameSideData* light =
          av_frame_get_side_data(first, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
      TakeMastering(mastering ? reinterpret_cast<const AVMasteringDisplayMetadata*>(mastering->data)
                              : nullptr,
                    facts);
      TakeLightLevel(light ? reinterpret_cast<const AVContentLightMetadata*>(light->data) : nullptr,
                     facts);
    }
  }
  display_ = facts;
}

bool LibavSource::OpenCodec() {
  const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder)
    return false;
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0)
    return false;
  codec_->thread_count = decoderThreads_;
  paletteSent_ = false;
  return avcodec_open2(codec_, decoder, nullptr) >= 0;
}

bool LibavSource::OpenDecoder() {
  if (!OpenCodec() || codec_->width <= 0 || codec_->height <= 0)
    return false;
  frameSize_ = {codec_->width, codec_->height};
  packet_ = av_packet_alloc();
  best_ = av_frame_alloc();
  received_ = av_frame_alloc();
  ahead_ = av_frame_alloc();
  return packet_ && best_ && received_ && ahead_;
}

int64_t LibavSource::MeasureLength() {
  const AVStream* stream = format_->streams[stream_];
  if (!mpegStream_ && stream->duration > 0) {
    // An MP4 track's length counts its decoding times: where frames of varying durations are
    // shown in another order, the last one shown may end later.
    if (!IsMovContainer(format_->iformat))
      return stream->duration;
    const int64_t end = ShownTrackEnd(stream->duration);
    return end != AV_NOPTS_VALUE && end - start_ > stream->duration ? end - start_
                                                                     : stream->duration;
  }
  // The container's own length may count a longer sound track, or a header's guess: the video's
  // last packet says where its pictures end.
  if (!mpegStream_) {
    const int64_t end = LastPacketEnd();
    if (end != AV_NOPTS_VALUE && end > start_)
      return end - start_;
  }
  if (!mpegStream_ && format_->duration > 0)
    return av_rescale_q(format_->duration, AV_TIME_BASE_Q, stream->time_base);
  // The clock of an MPEG stream says where its last frame ends; the estimates from its bit
  // rate are often short.
  const int64_t end = LastFrameEnd();
  if (end > start_)
    return end - start_;
  return format_->duration > 0 ? av_rescale_q(format_->duration, AV_TIME_BASE_Q, stream->time_base)
                               : 0;
}

int64_t LibavSource::LatestInTail(const std::function<int64_t()>& readFromHere) {
  const int64_t size = avio_size(format_->pb);
  if (size <= 0)
    return AV_NOPTS_VALUE;
  int64_t last = AV_NOPTS_VALUE;
  for (int64_t back = kTailBytes; last == AV_NOPTS_VALUE; back *= 4) {
    const int64_t from = back < size ? size - back : 0;
    if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0)
      break;
    last = readFromHere();
    if (from == 0 || Interrupted(this))
      break;
  }
  return last;
}

int64_t LibavSource::LastFrameEnd() {
  // Decoded, not read from the packets: a program stream stamps only the first of the frames
  // that share a packet.
  const int64_t last = LatestInTail([this] {
    avcodec_flush_buffers(codec_);
    ended_ = false;
    int64_t latest = AV_NOPTS_VALUE;
    while (NextFrame()) {
      int64_t pts = FramePts(received_);
      // An unstamped frame follows the one before it.
      if (pts == AV_NOPTS_VALUE && latest != AV_NOPTS_VALUE)
        pts = latest + frameDuration_;
      if (pts != AV_NOPTS_VALUE && (latest == AV_NOPTS_VALUE || pts > latest))
        latest = pts;
      av_frame_unref(received_);
    }
    return latest;
  });
  return last == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : last + frameDuration_;
}

int64_t LibavSource::LatestPacketEnd() {
  int64_t latest = AV_NOPTS_VALUE;
  for (int packets = 0; packets < kPacketLimit && av_read_frame(format_, packet_) >= 0;
       ++packets) {
    if (packet_->stream_index == stream_ && packet_->pts != AV_NOPTS_VALUE) {
      const int64_t end =
          packet_->pts + (packet_->duration > 0 ? packet_->duration : frameDuration_);
      if (latest == AV_NOPTS_VALUE || end > latest)
        latest = end;
    }
    av_packet_unref(packet_);
  }
  return latest;
}

int64_t LibavSource::LastPacketEnd() {
  return LatestInTail([this] { return LatestPacketEnd(); });
}

int64_t LibavSource::ShownTrackEnd(int64_t trackLength) {
  // Any sample a second before the track's end, key frame or not: the pictures shown last are
  // among the last few decoded.
  const int64_t second = av_rescale_q(1, {1, 1}, format_->streams[stream_]->time_base);
  const int64_t from = start_ + trackLength - std::max(second, 16 * frameDuration_);
  const int flags = AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD;
  if (av_seek_frame(format_, stream_, std::max(from, start_), flags) < 0)
    return AV_NOPTS_VALUE;
  return LatestPacketEnd();
}

void LibavSource::CatchPalette() {
  palette_.clear();
  paletteSent_ = false;
  for (int packets = 0; packets < kKeyFramesMeasured * 8; ++packets) {
    if (av_read_frame(format_, packet_) < 0)
      return;
    const bool video = packet_->stream_index == stream_;
    size_t size = 0;
    const uint8_t* palette = av_packet_get_side_data(packet_, AV_PKT_DATA_PALETTE, &size);
    if (video && palette && size == AVPALETTE_SIZE)
      palette_.assign(palette, palette + size);
    av_packet_unref(packet_);
    if (video)
      return;
  }
}

bool LibavSource::IndexCallsEveryFrameKey() const {
  AVStream* stream = format_->streams[stream_];
  const AVCodecDescriptor* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
  if (!codec || (codec->props & AV_CODEC_PROP_INTRA_ONLY))
    return false;
  const int entries = avformat_index_get_entries_count(stream);
  if (entries < 2)
    return false;
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry && !(entry->flags & AVINDEX_KEYFRAME))
      return false;
  }
  return true;
}

int64_t LibavSource::MeasureKeyFrameDistance() {
  if (!mpegStream_ || av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0)
    return 0;
  // Packets only, not decoded: the parser flags those that start a key frame.
  const int64_t scan =
      av_rescale_q(kKeyFrameScanMs, {1, 1000}, format_->streams[stream_]->time_base);
  int64_t first = AV_NOPTS_VALUE;
  int64_t last = AV_NOPTS_VALUE;
  int64_t longest = 0;
  int keyFrames = 0;
  for (int packets = 0; packets < kPacketLimit && keyFrames < kKeyFramesMeasured; ++packets) {
    if (av_read_frame(format_, packet_) < 0)
      break;
    const bool video = packet_->stream_index == stream_;
    const bool key = video && (packet_->flags & AV_PKT_FLAG_KEY);
    const int64_t pts = packet_->pts;
    av_packet_unref(packet_);
    if (!video || pts == AV_NOPTS_VALUE)
      continue;
    if (first != AV_NOPTS_VALUE && pts - first > scan)
      break;
    if (first == AV_NOPTS_VALUE)
      first = pts;
    if (!key)
      continue;
    if (last != AV_NOPTS_VALUE && pts > last && pts - last > longest)
      longest = pts - last;
    last = pts;
    ++keyFrames;
  }
  return longest;
}

void LibavSource::NoteKeyFrame(int64_t pts) {
  const int64_t longestTrusted =
      av_rescale_q(kKeyFrameScanMs, {1, 1000}, format_->streams[stream_]->time_base);
  if (mpegStream_ && lastKeyFrame_ != AV_NOPTS_VALUE && pts > lastKeyFrame_ &&
      pts - lastKeyFrame_ <= longestTrusted && pts - lastKeyFrame_ > keyFrameDistance_)
    keyFrameDistance_ = pts - lastKeyFrame_;
  lastKeyFrame_ = pts;
}

int64_t LibavSource::MpegSeekMargin() const {
  if (keyFrameDistance_ > 0)
    return keyFrameDistance_ + kMpegSeekSlackFrames * frameDuration_;
  return av_rescale_q(kMpegSeekMarginMs, {1, 1000}, format_->streams[stream_]->time_base);
}

void LibavSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = 0;
  latest = format_ ? av_rescale_q(length_, format_->streams[stream_]->time_base, kMediaTime) : 0;
}

bool LibavSource::SeekBefore(int64_t target, int64_t margin) {
  int64_t at = keysUntrusted_ ? start_ : target - margin;
  if (at < start_)
    at = start_;
  // An MPEG stream's start is its first byte: a seek there by time may land on a later key
  // frame, as these containers have no index. Other containers are not read from their first
  // byte: Matroska finds no cluster there, ASF no key frame, and AVI counts its clock on.
  const bool byteSeek = mpegStream_ && !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK);
  int sought = -1;
  if (at <= start_ && byteSeek)
    sought = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BYTE);
  if (sought < 0)
    sought = av_seek_frame(format_, stream_, at, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(codec_);
  ++counts_.seeks;
  positioned_ = false;
  sawKeyFrame_ = false;
  sentKeyFrame_ = false;
  ended_ = false;
  haveBest_ = false;
  haveAhead_ = false;
  decodedUpTo_ = at;
  highestSent_ = AV_NOPTS_VALUE;
  lastKeyFrame_ = AV_NOPTS_VALUE;
  paletteSent_ = false;
  return sought >= 0;
}

bool LibavSource::SendPacket(int64_t target) {
  // After a seek in an MPEG stream, whose parser flags the packets of key frames, the pictures
  // before the first key frame would only be decoded to be thrown away.
  if (target != AV_NOPTS_VALUE && !sentKeyFrame_ && mpegStream_ && keyFrameDistance_ > 0) {
    if (!(packet_->flags & AV_PKT_FLAG_KEY))
      return true;
    // Nor from a key frame a whole key frame distance before the moment: another comes after
    // it, at or before the moment, and the frames from there on are the same without it.
    if (trustKeyFrameDistance_ && packet_->pts != AV_NOPTS_VALUE &&
        packet_->pts <= target - keyFrameDistance_)
      return true;
  }
  sentKeyFrame_ = true;
  if (!palette_.empty() && !paletteSent_) {
    if (!av_packet_get_side_data(packet_, AV_PKT_DATA_PALETTE, nullptr)) {
      uint8_t* palette = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, palette_.size());
      if (palette)
        std::memcpy(palette, palette_.data(), palette_.size());
    }
    paletteSent_ = true;
  }
  // A picture nothing refers to need not be decoded when a frame shown later, yet still at or
  // before the moment, has been sent already: that one will show instead. Only containers that
  // stamp packets with their display time.
  const int64_t pts = packet_->pts;
  const bool passed = target != AV_NOPTS_VALUE && stampsDisplayTimes_ && pts != AV_NOPTS_VALUE &&
                      highestSent_ != AV_NOPTS_VALUE && pts < highestSent_;
  codec_->skip_frame = passed ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  const int sent = avcodec_send_packet(codec_, packet_);
  // A damaged packet is left out: the frames after it may still decode. A decoder out of memory,
  // or one that takes no more, ends the read.
  if (sent == AVERROR(ENOMEM) || sent == AVERROR(EAGAIN) || sent == AVERROR_EOF)
    return false;
  // A key frame an edit list hides is decoded but never given out: the frames shown after it
  // lean on it, not on a picture that was never decoded.
  constexpr int kHiddenKeyFrame = AV_PKT_FLAG_KEY | AV_PKT_FLAG_DISCARD;
  if (sent == 0 && (packet_->flags & kHiddenKeyFrame) == kHiddenKeyFrame)
    sawKeyFrame_ = true;
  if (target != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts <= target &&
      (highestSent_ == AV_NOPTS_VALUE || pts > highestSent_))
    highestSent_ = pts;
  return true;
}

bool LibavSource::NextFrame(int64_t target) {
  bool draining = false;
  for (int packets = 0; packets < kPacketLimit; ++packets) {
    const int received = avcodec_receive_frame(codec_, received_);
    if (received == 0) {
      ++counts_.frames;
      return true;
    }
    if (received == AVERROR_EOF) {
      ended_ = true;
      return false;
    }
    if (received != AVERROR(EAGAIN) || draining || Interrupted(this))
      return false;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // The time ran out, or the file ended: then the decoder gives up what it still holds.
      if (read == AVERROR_EXIT || Interrupted(this))
        return false;
      draining = true;
      const int drained = avcodec_send_packet(codec_, nullptr);
      if (drained < 0 && drained != AVERROR_EOF)
        return false;
      continue;
    }
    const bool sent = packet_->stream_index != stream_ || SendPacket(target);
    av_packet_unref(packet_);
    if (!sent)
      return false;
  }
  return false;
}

bool LibavSource::DecodeUpTo(int64_t target) {
  while (!ended_) {
    if (!NextFrame(target))
      return ended_;
    // After a seek, frames before the first key frame lean on pictures that were never decoded.
    const bool keyFrame = received_->key_frame || received_->pict_type == AV_PICTURE_TYPE_I;
    if (!sawKeyFrame_) {
      if (!keyFrame)
        continue;
      sawKeyFrame_ = true;
    }
    if (received_->flags & AV_FRAME_FLAG_CORRUPT) {
      av_frame_unref(received_);
      continue;
    }
    int64_t pts = FramePts(received_);
    if (pts == AV_NOPTS_VALUE)
      pts = decodedUpTo_ + frameDuration_;
    // Kept on the frame: the next call compares with it, and a frame given up at the end of
    // the stream may carry no time of its own.
    received_->best_effort_timestamp = pts;
    decodedUpTo_ = pts;
    positioned_ = true;
    if (keyFrame)
      NoteKeyFrame(pts);
    if (pts <= target) {
      av_frame_unref(best_);
      av_frame_move_ref(best_, received_);
      haveBest_ = true;
    } else {
      av_frame_unref(ahead_);
      av_frame_move_ref(ahead_, received_);
      haveAhead_ = true;
      return true;
    }
  }
  return true;
}

int64_t LibavSource::KeyFrameBefore(int64_t target) const {
  AVStream* stream = format_->streams[stream_];
  const int index = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* entry = index >= 0 ? avformat_index_get_entry(stream, index) : nullptr;
  return entry ? entry->timestamp : AV_NOPTS_VALUE;
}

bool LibavSource::CanDecodeOn(int64_t target, int64_t window) const {
  if (!positioned_ || !haveBest_ || FramePts(best_) > target)
    return false;
  // An MPEG stream's index holds whatever its seeks passed, not key frames: past a key-frame
  // distance, a seek lands nearer the moment than the decoder stands.
  if (mpegStream_)
    return target - decodedUpTo_ < (keyFrameDistance_ > 0 ? keyFrameDistance_ : window);
  if (target - decodedUpTo_ <= window || keysUntrusted_)
    return true;
  // A seek would start from the key frame before the moment; when the decoder is past that
  // already, decoding on is never more work.
  const int64_t keyFrame = KeyFrameBefore(target);
  return keyFrame != AV_NOPTS_VALUE && keyFrame <= decodedUpTo_;
}

bool LibavSource::KeyFrameBetween(LONGLONG earlier, LONGLONG later) const {
  if (!format_ || !codec_)
    return false;
  // An MPEG stream has no index worth asking; moments a key-frame distance apart surely have a
  // key frame between them.
  if (mpegStream_)
    return keyFrameDistance_ > 0 &&
           ToStreamTime(later) - ToStreamTime(earlier) >= keyFrameDistance_;
  if (keysUntrusted_)
    return false;
  const int64_t keyFrame = KeyFrameBefore(ToStreamTime(later));
  return keyFrame != AV_NOPTS_VALUE && keyFrame > ToStreamTime(earlier);
}

int64_t LibavSource::ToStreamTime(LONGLONG moment) const {
  // Rounded down: a moment just before a frame's start still belongs to the frame before.
  return start_ +
         av_rescale_q_rnd(moment, kMediaTime, format_->streams[stream_]->time_base, AV_ROUND_DOWN);
}

bool LibavSource::UseDecoderThreads(int threads) {
  threadsChosen_ = true;
  if (threads == decoderThreads_)
    return codec_ || !format_;
  decoderThreads_ = threads;
  if (!format_)
    return true;
  avcodec_free_context(&codec_);
  // The new decoder starts from nothing: the next read seeks.
  av_frame_unref(best_);
  av_frame_unref(ahead_);
  positioned_ = sawKeyFrame_ = ended_ = haveBest_ = haveAhead_ = false;
  if (OpenCodec())
    return true;
  avcodec_free_context(&codec_);
  return false;
}

bool LibavSource::FrameAt(LONGLONG moment, DibImage& frame) {
  haveSpan_ = Locate(moment) && converter_.Convert(best_, frame);
  if (haveSpan_)
    lastSpan_ = SpanOf(best_);
  return haveSpan_;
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
  FrameSpan span;
  if (!format_)
    return span;
  const AVRational base = format_->streams[stream_]->time_base;
  const int64_t pts = FramePts(picture);
  const int64_t from = pts != AV_NOPTS_VALUE && pts > start_ ? pts - start_ : 0;
  const int64_t duration = picture->pkt_duration > 0 ? picture->pkt_duration : frameDuration_;
  span.start = av_rescale_q(from, base, kMediaTime);
  // Rounded up, so that the end, asked for as a moment, is the next frame and not this one.
  span.end = av_rescale_q_rnd(from + duration, base, kMediaTime, AV_ROUND_UP);
  return span;
}

bool LibavSource::PictureAt(LONGLONG moment, AVFrame* picture) {
  av_frame_unref(picture);
  return Locate(moment) && av_frame_ref(picture, best_) == 0;
}

bool LibavSource::Locate(LONGLONG moment) {
  // Nobody chose: the library's own number of threads.
  if (!threadsChosen_ && !UseDecoderThreads(0))
    return false;
  if (!format_ || !codec_)
    return false;
  StartClock();
  const AVRational base = format_->streams[stream_]->time_base;
  const int64_t target = ToStreamTime(moment);
  const int64_t window = av_rescale_q(kDecodeOnWindowMs, {1, 1000}, base);

  if (CanDecodeOn(target, window)) {
    if (haveAhead_ && FramePts(ahead_) <= target) {
      av_frame_unref(best_);
      av_frame_move_ref(best_, ahead_);
      haveAhead_ = false;
    }
    if (haveAhead_ || DecodeUpTo(target))
      return true;
  }

  // Past the end the last frame shows: the seek aims at it, where the stream still has packets.
  const int64_t lastFrame = start_ + length_ - frameDuration_;
  const int64_t aim = length_ > 0 && target > lastFrame ? lastFrame : target;
  int64_t margin = mpegStream_ ? MpegSeekMargin() : 0;
  for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
    // The last attempt reads from the start, which cannot land late.
    if (attempt == kSeekAttempts - 1)
      margin = aim - start_;
    const bool fromStart = keysUntrusted_ || aim - margin <= start_;
    SeekBefore(aim, margin);
    // A seek that landed late may have been told of a key frame that never came: the next one
    // starts from the first key frame it meets.
    trustKeyFrameDistance_ = attempt == 0;
    if (!DecodeUpTo(target))
      return false;
    if (haveBest_)
      return true;
    // Nothing sound before the moment: the seek landed after it, unless this was the start,
    // where the first frame shows for every earlier moment.
    if (fromStart) {
      if (!haveAhead_)
        return false;
      av_frame_unref(best_);
      if (av_frame_ref(best_, ahead_) < 0)
        return false;
      haveBest_ = true;
      return true;
    }
    ++counts_.lateSeeks;
    margin = margin * 2 + av_rescale_q(kMpegSeekMarginMs, {1, 1000}, base);
  }
  return false;
}

void LibavSource::UseConversion(PictureConverter::Way way) {
  if (!format_)
    return;
  const SIZE drawn = converter_.Drawn();
  converter_.SetUp(display_, way);
  converter_.PlanCells(drawn);
}

int64_t LibavSource::PictureBytes() const {
  if (!codec_)
    return 0;
  const int bytes = av_image_get_buffer_size(codec_->pix_fmt, frameSize_.cx, frameSize_.cy, 1);
  // A format not known yet: as many bytes as the frame it becomes.
  return bytes > 0 ? bytes : static_cast<int64_t>(frameSize_.cx) * frameSize_.cy * 4;
}

void LibavSource::Close() {
  haveSpan_ = false;
  converter_.Reset();
  av_frame_free(&best_);
  av_frame_free(&received_);
  av_frame_free(&ahead_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  stream_ = -1;
  frameSize_ = {0, 0};
  display_ = DisplayFacts();
  mpegStream_ = stampsDisplayTimes_ = false;
  highestSent_ = AV_NOPTS_VALUE;
  start_ = length_ = 0;
  frameDuration_ = 1;
  positioned_ = sawKeyFrame_ = ended_ = haveBest_ = haveAhead_ = false;
  decodedUpTo_ = 0;
  keyFrameDistance_ = 0;
  lastKeyFrame_ = AV_NOPTS_VALUE;
  sentKeyFrame_ = false;
  counts_ = ReadCounts();
  decoderThreads_ = 0;
  threadsChosen_ = false;
  trustKeyFrameDistance_ = false;
  keysUntrusted_ = false;
  palette_.clear();
  paletteSent_ = false;
}
