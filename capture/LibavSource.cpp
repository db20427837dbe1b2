#include "capture/LibavSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <vector>

#include "base/TextBuffer.h"
#include "imaging/DibImage.h"

namespace {

const char kUnsupportedFormat[] = "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです";
const char kNoVideo[] = "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません";

// The 100-ns units of the capture interface.
constexpr AVRational kMediaTime = {1, 10000000};
// Containers without an index seek only near a time; starting this far before the moment (and
// further on every retry) keeps a seek from landing after it.
constexpr int64_t kMpegSeekMarginMs = 1000;
constexpr int kSeekAttempts = 6;
// Decoding on is cheaper than a seek when the next moment is this close to the last frame.
constexpr int64_t kDecodeOnWindowMs = 1000;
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

// Containers whose every packet carries the time its picture is shown, by FFmpeg's demuxer names.
bool StampsDisplayTimes(const AVInputFormat* format) {
  return format && (std::strcmp(format->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0 ||
                    std::strcmp(format->name, "matroska,webm") == 0);
}

// A code-page-932 path as the UTF-8 the libraries' file protocol takes on Windows.
int ToUtf8Path(const char* path, std::vector<char>& utf8) {
  const int wideUnits = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wideUnits <= 0)
    return 0;
  std::vector<wchar_t> wide(static_cast<size_t>(wideUnits));
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wideUnits))
    return 0;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return 0;
  utf8.assign(static_cast<size_t>(bytes), '\0');
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), bytes, nullptr, nullptr) > 0;
}

int64_t FramePts(const AVFrame* frame) {
  return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

}  // namespace

LibavSource::LibavSource() {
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

int LibavSource::Open(const char* path, TextBuffer& failure) {
  switch (OpenMovie(path)) {
    case OpenResult::kOpened:
      return 1;
    case OpenResult::kNoVideo:
      failure.Assign(kNoVideo);
      return 0;
    default:
      failure.Assign(kUnsupportedFormat);
      return 0;
  }
}

LibavSource::OpenResult LibavSource::OpenMovie(const char* path) {
  Close();
  StartClock();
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
  if (opened < 0)
    return opened == AVERROR_INVALIDDATA ? OpenResult::kNotAMovie : OpenResult::kFailed;
  // A damaged file may still give its streams' parameters, so a failure here is not final.
  avformat_find_stream_info(format_, nullptr);

  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ == AVERROR_STREAM_NOT_FOUND) {
    Close();
    return OpenResult::kNoVideo;
  }
  if (stream_ < 0 || !OpenDecoder()) {
    Close();
    return OpenResult::kFailed;
  }
  mpegStream_ = IsMpegContainer(format_->iformat);
  stampsDisplayTimes_ = StampsDisplayTimes(format_->iformat);

  const AVStream* stream = format_->streams[stream_];
  start_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    frameDuration_ = av_rescale_q(1, av_inv_q(rate), stream->time_base);
  if (frameDuration_ <= 0)
    frameDuration_ = 1;
  length_ = MeasureLength();
  converter_.SetUp(frameSize_, stream->codecpar->color_space);
  if (!SeekBefore(start_, 0)) {
    Close();
    return OpenResult::kFailed;
  }
  return OpenResult::kOpened;
}

int LibavSource::OpenCodec() {
  const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder)
    return 0;
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0)
    return 0;
  codec_->thread_count = decoderThreads_;
  return avcodec_open2(codec_, decoder, nullptr) >= 0;
}

int LibavSource::OpenDecoder() {
  if (!OpenCodec() || codec_->width <= 0 || codec_->height <= 0)
    return 0;
  frameSize_ = {codec_->width, codec_->height};
  packet_ = av_packet_alloc();
  best_ = av_frame_alloc();
  received_ = av_frame_alloc();
  ahead_ = av_frame_alloc();
  return packet_ && best_ && received_ && ahead_;
}

int64_t LibavSource::MeasureLength() {
  const AVStream* stream = format_->streams[stream_];
  if (!mpegStream_ && stream->duration > 0)
    return stream->duration;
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

int64_t LibavSource::LastFrameEnd() {
  const int64_t size = avio_size(format_->pb);
  if (size <= 0)
    return AV_NOPTS_VALUE;
  // Decoded, not read from the packets: a program stream stamps only the first of the frames
  // that share a packet.
  int64_t last = AV_NOPTS_VALUE;
  for (int64_t back = kTailBytes; last == AV_NOPTS_VALUE; back *= 4) {
    const int64_t from = back < size ? size - back : 0;
    if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0)
      break;
    avcodec_flush_buffers(codec_);
    ended_ = false;
    while (NextFrame()) {
      int64_t pts = FramePts(received_);
      // An unstamped frame follows the one before it.
      if (pts == AV_NOPTS_VALUE && last != AV_NOPTS_VALUE)
        pts = last + frameDuration_;
      if (pts != AV_NOPTS_VALUE && (last == AV_NOPTS_VALUE || pts > last))
        last = pts;
      av_frame_unref(received_);
    }
    if (from == 0 || Interrupted(this))
      break;
  }
  return last == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : last + frameDuration_;
}

void LibavSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = 0;
  latest = format_ ? av_rescale_q(length_, format_->streams[stream_]->time_base, kMediaTime) : 0;
}

int LibavSource::SeekBefore(int64_t target, int64_t margin) {
  int64_t at = target - margin;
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
  positioned_ = false;
  sawKeyFrame_ = false;
  ended_ = false;
  haveBest_ = false;
  haveAhead_ = false;
  decodedUpTo_ = at;
  highestSent_ = AV_NOPTS_VALUE;
  return sought >= 0;
}

void LibavSource::SendPacket(int64_t target) {
  // A picture nothing refers to need not be decoded when a frame shown later, yet still at or
  // before the moment, has been sent already: that one will show instead. Only containers that
  // stamp every packet with its display time.
  const int64_t pts = packet_->pts;
  const bool passed = target != AV_NOPTS_VALUE && stampsDisplayTimes_ && pts != AV_NOPTS_VALUE &&
                      highestSent_ != AV_NOPTS_VALUE && pts < highestSent_;
  codec_->skip_frame = passed ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  avcodec_send_packet(codec_, packet_);
  if (target != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts <= target &&
      (highestSent_ == AV_NOPTS_VALUE || pts > highestSent_))
    highestSent_ = pts;
}

int LibavSource::NextFrame(int64_t target) {
  bool draining = false;
  for (int packets = 0; packets < kPacketLimit; ++packets) {
    const int received = avcodec_receive_frame(codec_, received_);
    if (received == 0)
      return 1;
    if (received == AVERROR_EOF) {
      ended_ = true;
      return 0;
    }
    if (received != AVERROR(EAGAIN) || draining || Interrupted(this))
      return 0;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // The time ran out, or the file ended: then the decoder gives up what it still holds.
      if (read == AVERROR_EXIT || Interrupted(this))
        return 0;
      draining = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    // A damaged packet is left out; the frames after it may still decode.
    if (packet_->stream_index == stream_)
      SendPacket(target);
    av_packet_unref(packet_);
  }
  return 0;
}

int LibavSource::DecodeUpTo(int64_t target) {
  while (!ended_) {
    if (!NextFrame(target))
      return ended_ ? 1 : 0;
    // After a seek, frames before the first key frame lean on pictures that were never decoded.
    if (!sawKeyFrame_) {
      if (!received_->key_frame && received_->pict_type != AV_PICTURE_TYPE_I)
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
    if (pts <= target) {
      av_frame_unref(best_);
      av_frame_move_ref(best_, received_);
      haveBest_ = true;
    } else {
      av_frame_unref(ahead_);
      av_frame_move_ref(ahead_, received_);
      haveAhead_ = true;
      return 1;
    }
  }
  return 1;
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
  if (target - decodedUpTo_ <= window)
    return true;
  // A seek would start from the key frame before the moment; when the decoder is past that
  // already, decoding on is never more work.
  const int64_t keyFrame = KeyFrameBefore(target);
  return keyFrame != AV_NOPTS_VALUE && keyFrame <= decodedUpTo_;
}

bool LibavSource::KeyFrameBetween(LONGLONG earlier, LONGLONG later) const {
  // An MPEG stream's index, where it has one, holds only what was read so far.
  if (!format_ || !codec_ || mpegStream_)
    return false;
  const int64_t keyFrame = KeyFrameBefore(ToStreamTime(later));
  return keyFrame != AV_NOPTS_VALUE && keyFrame > ToStreamTime(earlier);
}

int64_t LibavSource::ToStreamTime(LONGLONG moment) const {
  // Rounded down: a moment just before a frame's start still belongs to the frame before.
  return start_ +
         av_rescale_q_rnd(moment, kMediaTime, format_->streams[stream_]->time_base, AV_ROUND_DOWN);
}

int LibavSource::UseDecoderThreads(int threads) {
  if (threads == decoderThreads_)
    return (codec_ || !format_) ? 1 : 0;
  decoderThreads_ = threads;
  if (!format_)
    return 1;
  avcodec_free_context(&codec_);
  // The new decoder starts from nothing: the next read seeks.
  av_frame_unref(best_);
  av_frame_unref(ahead_);
  positioned_ = sawKeyFrame_ = ended_ = haveBest_ = haveAhead_ = false;
  if (OpenCodec())
    return 1;
  avcodec_free_context(&codec_);
  return 0;
}

int LibavSource::FrameAt(LONGLONG moment, DibImage& frame) {
  return Locate(moment) && converter_.Convert(best_, frame);
}

int LibavSource::PictureAt(LONGLONG moment, AVFrame* picture) {
  av_frame_unref(picture);
  return Locate(moment) && av_frame_ref(picture, best_) == 0;
}

int LibavSource::Locate(LONGLONG moment) {
  if (!format_ || !codec_)
    return 0;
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
      return 1;
  }

  int64_t margin = mpegStream_ ? av_rescale_q(kMpegSeekMarginMs, {1, 1000}, base) : 0;
  for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
    const bool fromStart = target - margin <= start_;
    SeekBefore(target, margin);
    if (!DecodeUpTo(target))
      return 0;
    if (haveBest_)
      return 1;
    // Nothing sound before the moment: the seek landed after it, unless this was the start,
    // where the first frame shows for every earlier moment.
    if (fromStart) {
      if (!haveAhead_)
        return 0;
      av_frame_unref(best_);
      av_frame_ref(best_, ahead_);
      haveBest_ = true;
      return 1;
    }
    margin = margin * 2 + av_rescale_q(kMpegSeekMarginMs, {1, 1000}, base);
  }
  return 0;
}

bool LibavSource::MatchesWinePictures() const {
  if (!format_ || stream_ < 0 || mpegStream_)
    return false;
  const AVCodecParameters* p = format_->streams[stream_]->codecpar;
  // The decoders that set the field order, and those whose streams never say (checked frame by
  // frame instead).
  const bool tellsFieldOrder = p->codec_id == AV_CODEC_ID_H264 || p->codec_id == AV_CODEC_ID_HEVC ||
                               p->codec_id == AV_CODEC_ID_VP9;
  const bool fieldOrderUnsaid = p->codec_id == AV_CODEC_ID_MPEG4 || p->codec_id == AV_CODEC_ID_WMV2;
  const bool progressive = tellsFieldOrder
                               ? p->field_order == AV_FIELD_PROGRESSIVE
                               : fieldOrderUnsaid && (p->field_order == AV_FIELD_UNKNOWN ||
                                                      p->field_order == AV_FIELD_PROGRESSIVE);
  // Full range and the other matrices take other arithmetic.
  const bool matrix = p->color_space == AVCOL_SPC_UNSPECIFIED ||
                      p->color_space == AVCOL_SPC_BT709 || p->color_space == AVCOL_SPC_BT470BG ||
                      p->color_space == AVCOL_SPC_SMPTE170M;
  return progressive && matrix && p->format == AV_PIX_FMT_YUV420P &&
         p->color_range != AVCOL_RANGE_JPEG;
}

void LibavSource::ConvertLikeWine(bool on) {
  converter_.ConvertLikeWine(on && MatchesWinePictures());
}

int64_t LibavSource::PictureBytes() const {
  if (!codec_)
    return 0;
  const int bytes = av_image_get_buffer_size(codec_->pix_fmt, frameSize_.cx, frameSize_.cy, 1);
  // A format not known yet: as many bytes as the frame it becomes.
  return bytes > 0 ? bytes : static_cast<int64_t>(frameSize_.cx) * frameSize_.cy * 4;
}

void LibavSource::Close() {
  converter_.Reset();
  av_frame_free(&best_);
  av_frame_free(&received_);
  av_frame_free(&ahead_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  stream_ = -1;
  frameSize_ = {0, 0};
  mpegStream_ = stampsDisplayTimes_ = false;
  highestSent_ = AV_NOPTS_VALUE;
  start_ = length_ = 0;
  frameDuration_ = 1;
  positioned_ = sawKeyFrame_ = ended_ = haveBest_ = haveAhead_ = false;
  decodedUpTo_ = 0;
  decoderThreads_ = 0;
}
