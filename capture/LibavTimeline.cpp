#include "capture/LibavTimeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

#include "capture/LibavCallClock.h"
#include "capture/LibavStreamFacts.h"

namespace {

// The 100-ns units of the capture interface.
constexpr AVRational kMediaTime = {1, 10000000};
// Containers without an index seek only near a time: to a packet decoded before it, from where
// the next key frame may lie up to a key-frame distance on, and is shown a few frames after it
// is decoded. Starting that far and these frames before the moment lands before it; this far
// when the distance is unknown, and further on every retry.
constexpr int kMpegSeekSlackFrames = 4;
constexpr int64_t kMpegSeekMarginMs = 1000;
// An MPEG stream's key-frame distance: from the packets of its first few key frames, read
// without decoding within this much of its clock; distances learnt later count up to it too.
constexpr int kKeyFramesMeasured = 4;
constexpr int64_t kKeyFrameScanMs = 10000;
// What the end of a file is searched for its last frame, growing until one is found.
constexpr int64_t kTailBytes = 256 * 1024;

}  // namespace

int64_t LibavTimeline::FramePts(const AVFrame* picture) {
  return picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp
                                                          : picture->pts;
}

void LibavTimeline::Read(AVFormatContext* format, int stream) {
  Reset();
  format_ = format;
  stream_ = stream;
  const AVStream* video = format_->streams[stream_];
  values_.mpeg = IsMpegContainer(format_->iformat);
  values_.keysUntrusted = !values_.mpeg && IndexCallsEveryFrameKey();
  values_.start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
  const AVRational rate =
      video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    values_.frameDuration = av_rescale_q(1, av_inv_q(rate), video->time_base);
  if (values_.frameDuration <= 0)
    values_.frameDuration = 1;
}

void LibavTimeline::Measure(const std::function<int64_t()>& latestFrame) {
  packet_ = av_packet_alloc();
  if (packet_) {
    values_.length = MeasureLength(latestFrame);
    values_.keyFrameDistance = MeasureKeyFrameDistance();
  }
  av_packet_free(&packet_);
}

void LibavTimeline::Take(int64_t length, int64_t keyFrameDistance) {
  values_.length = length;
  values_.keyFrameDistance = keyFrameDistance;
}

void LibavTimeline::Reset() {
  av_packet_free(&packet_);
  format_ = nullptr;
  stream_ = -1;
  values_ = {};
}

int64_t LibavTimeline::FromMs(int64_t ms) const {
  return av_rescale_q(ms, {1, 1000}, format_->streams[stream_]->time_base);
}

int64_t LibavTimeline::ToStreamTime(LONGLONG moment) const {
  // Rounded down: a moment just before a frame's start still belongs to the frame before.
  return values_.start +
         av_rescale_q_rnd(moment, kMediaTime, format_->streams[stream_]->time_base, AV_ROUND_DOWN);
}

LONGLONG LibavTimeline::MediaLength() const {
  return format_ ? av_rescale_q(values_.length, format_->streams[stream_]->time_base, kMediaTime)
                 : 0;
}

FrameSpan LibavTimeline::SpanOf(const AVFrame* picture) const {
  FrameSpan span;
  if (!format_)
    return span;
  const AVRational base = format_->streams[stream_]->time_base;
  const int64_t pts = FramePts(picture);
  const int64_t from = pts != AV_NOPTS_VALUE && pts > values_.start ? pts - values_.start : 0;
  const int64_t duration =
      picture->pkt_duration > 0 ? picture->pkt_duration : values_.frameDuration;
  span.start = av_rescale_q(from, base, kMediaTime);
  // Rounded up, so that the end, asked for as a moment, is the next frame and not this one.
  span.end = av_rescale_q_rnd(from + duration, base, kMediaTime, AV_ROUND_UP);
  return span;
}

bool LibavTimeline::IndexCallsEveryFrameKey() const {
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

int64_t LibavTimeline::MeasureLength(const std::function<int64_t()>& latestFrame) {
  const AVStream* stream = format_->streams[stream_];
  const bool mpeg = values_.mpeg;
  const int64_t start = values_.start;
  if (!mpeg && stream->duration > 0) {
    // An MP4 track's length counts its decoding times: where frames of varying durations are
    // shown in another order, the last one shown may end later.
    if (!IsMovContainer(format_->iformat))
      return stream->duration;
    const int64_t end = ShownTrackEnd(stream->duration);
    return end != AV_NOPTS_VALUE && end - start > stream->duration ? end - start : stream->duration;
  }
  // The container's own length may count a longer sound track, or a header's guess: the video's
  // last packet says where its pictures end.
  if (!mpeg) {
    const int64_t end = LastPacketEnd();
    if (end != AV_NOPTS_VALUE && end > start)
      return end - start;
  }
  if (!mpeg && format_->duration > 0)
    return av_rescale_q(format_->duration, AV_TIME_BASE_Q, stream->time_base);
  // The clock of an MPEG stream says where its last frame ends; the estimates from its bit
  // rate are often short.
  const int64_t end = LastFrameEnd(latestFrame);
  if (end > start)
    return end - start;
  return format_->duration > 0 ? av_rescale_q(format_->duration, AV_TIME_BASE_Q, stream->time_base)
                               : 0;
}

int64_t LibavTimeline::LatestInTail(const std::function<int64_t()>& readFromHere) {
  const int64_t size = avio_size(format_->pb);
  if (size <= 0)
    return AV_NOPTS_VALUE;
  int64_t last = AV_NOPTS_VALUE;
  for (int64_t back = kTailBytes; last == AV_NOPTS_VALUE; back *= 4) {
    const int64_t from = back < size ? size - back : 0;
    if (av_seek_frame(format_, -1, from, AVSEEK_FLAG_BYTE) < 0)
      break;
    last = readFromHere();
    if (from == 0 || callClock_.Expired())
      break;
  }
  return last;
}

int64_t LibavTimeline::LastFrameEnd(const std::function<int64_t()>& latestFrame) {
  // Decoded, not read from the packets: a program stream stamps only the first of the frames
  // that share a packet.
  const int64_t last = LatestInTail(latestFrame);
  return last == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : last + values_.frameDuration;
}

int64_t LibavTimeline::LatestPacketEnd() {
  int64_t latest = AV_NOPTS_VALUE;
  for (int packets = 0; packets < kPacketLimit && av_read_frame(format_, packet_) >= 0; ++packets) {
    if (packet_->stream_index == stream_ && packet_->pts != AV_NOPTS_VALUE) {
      const int64_t end =
          packet_->pts + (packet_->duration > 0 ? packet_->duration : values_.frameDuration);
      if (latest == AV_NOPTS_VALUE || end > latest)
        latest = end;
    }
    av_packet_unref(packet_);
  }
  return latest;
}

int64_t LibavTimeline::LastPacketEnd() {
  return LatestInTail([this] { return LatestPacketEnd(); });
}

int64_t LibavTimeline::ShownTrackEnd(int64_t trackLength) {
  // Any sample a second before the track's end, key frame or not: the pictures shown last are
  // among the last few decoded.
  const int64_t second = av_rescale_q(1, {1, 1}, format_->streams[stream_]->time_base);
  const int64_t from = values_.start + trackLength - std::max(second, 16 * values_.frameDuration);
  const int flags = AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD;
  if (av_seek_frame(format_, stream_, std::max(from, values_.start), flags) < 0)
    return AV_NOPTS_VALUE;
  return LatestPacketEnd();
}

int64_t LibavTimeline::MeasureKeyFrameDistance() {
  if (!values_.mpeg || av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0)
    return 0;
  // Packets only, not decoded: the parser flags those that start a key frame.
  const int64_t scan = FromMs(kKeyFrameScanMs);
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

void LibavTimeline::NoteKeyFrames(int64_t previous, int64_t next) {
  if (values_.mpeg && previous != AV_NOPTS_VALUE && next > previous &&
      next - previous <= FromMs(kKeyFrameScanMs) && next - previous > values_.keyFrameDistance)
    values_.keyFrameDistance = next - previous;
}

int64_t LibavTimeline::MpegSeekMargin() const {
  if (values_.keyFrameDistance > 0)
    return values_.keyFrameDistance + kMpegSeekSlackFrames * values_.frameDuration;
  return FromMs(kMpegSeekMarginMs);
}

int64_t LibavTimeline::WiderSeekMargin(int64_t margin) const {
  return margin * 2 + FromMs(kMpegSeekMarginMs);
}

int64_t LibavTimeline::KeyFrameBefore(int64_t target) const {
  AVStream* stream = format_->streams[stream_];
  const int index = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* entry = index >= 0 ? avformat_index_get_entry(stream, index) : nullptr;
  return entry ? entry->timestamp : AV_NOPTS_VALUE;
}

bool LibavTimeline::KeyFrameBetween(LONGLONG earlier, LONGLONG later) const {
  // An MPEG stream has no index worth asking; moments a key-frame distance apart surely have a
  // key frame between them.
  if (values_.mpeg)
    return values_.keyFrameDistance > 0 &&
           ToStreamTime(later) - ToStreamTime(earlier) >= values_.keyFrameDistance;
  if (values_.keysUntrusted)
    return false;
  const int64_t keyFrame = KeyFrameBefore(ToStreamTime(later));
  return keyFrame != AV_NOPTS_VALUE && keyFrame > ToStreamTime(earlier);
}
