#include "capture/LibavDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

#include "capture/LibavCallClock.h"
#include "capture/LibavStreamFacts.h"
#include "capture/LibavTimeline.h"

namespace {

constexpr int kSeekAttempts = 6;
// Decoding on is cheaper than a seek when the next moment is this close to the last frame (in
// MPEG streams, closer than a key-frame distance when it is known).
constexpr int64_t kDecodeOnWindowMs = 1000;
// The first video packet, which carries a palette movie's palette, is among the first few.
constexpr int kPalettePackets = 32;

int64_t FramePts(const AVFrame* frame) {
  return LibavTimeline::FramePts(frame);
}

}  // namespace

bool LibavDecoder::Open(AVFormatContext* format, int stream, int threads) {
  Close();
  format_ = format;
  stream_ = stream;
  if (!OpenCodec(threads) || codec_->width <= 0 || codec_->height <= 0)
    return false;
  frameSize_ = {codec_->width, codec_->height};
  stampsDisplayTimes_ = StampsDisplayTimes(format_->iformat);
  packet_ = av_packet_alloc();
  best_ = av_frame_alloc();
  received_ = av_frame_alloc();
  ahead_ = av_frame_alloc();
  return packet_ && best_ && received_ && ahead_;
}

bool LibavDecoder::OpenCodec(int threads) {
  const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder)
    return false;
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0)
    return false;
  codec_->thread_count = threads;
  state_.paletteSent = false;
  return avcodec_open2(codec_, decoder, nullptr) >= 0;
}

bool LibavDecoder::Reopen(int threads) {
  avcodec_free_context(&codec_);
  av_frame_unref(best_);
  av_frame_unref(ahead_);
  state_ = {};
  if (OpenCodec(threads))
    return true;
  avcodec_free_context(&codec_);
  return false;
}

void LibavDecoder::Close() {
  av_frame_free(&best_);
  av_frame_free(&received_);
  av_frame_free(&ahead_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  format_ = nullptr;
  stream_ = -1;
  frameSize_ = {0, 0};
  stampsDisplayTimes_ = false;
  state_ = {};
  counts_ = {};
  palette_.clear();
}

int64_t LibavDecoder::PictureBytes() const {
  if (!codec_)
    return 0;
  const int bytes = av_image_get_buffer_size(codec_->pix_fmt, frameSize_.cx, frameSize_.cy, 1);
  // A format not known yet: as many bytes as the frame it becomes.
  return bytes > 0 ? bytes : static_cast<int64_t>(frameSize_.cx) * frameSize_.cy * 4;
}

int LibavDecoder::DecoderPictures() const {
  // A stream that names no references still has the two of I and P pictures.
  constexpr int kFewestReferences = 2;
  if (!codec_)
    return kFewestReferences + 1;
  return std::max(kFewestReferences, codec_->refs) + std::max(0, codec_->has_b_frames) + 1;
}

void LibavDecoder::CatchPalette() {
  palette_.clear();
  state_.paletteSent = false;
  for (int packets = 0; packets < kPalettePackets; ++packets) {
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

int64_t LibavDecoder::LatestFrameFromHere() {
  avcodec_flush_buffers(codec_);
  state_.ended = false;
  int64_t latest = AV_NOPTS_VALUE;
  while (NextFrame()) {
    int64_t pts = FramePts(received_);
    // An unstamped frame follows the one before it.
    if (pts == AV_NOPTS_VALUE && latest != AV_NOPTS_VALUE)
      pts = latest + timeline_.FrameDuration();
    if (pts != AV_NOPTS_VALUE && (latest == AV_NOPTS_VALUE || pts > latest))
      latest = pts;
    av_frame_unref(received_);
  }
  return latest;
}

bool LibavDecoder::SeekBefore(int64_t target, int64_t margin) {
  const int64_t start = timeline_.Start();
  int64_t at = timeline_.KeysUntrusted() ? start : target - margin;
  if (at < start)
    at = start;
  // An MPEG stream's start is its first byte: a seek there by time may land on a later key
  // frame, as these containers have no index. Other containers are not read from their first
  // byte: Matroska finds no cluster there, ASF no key frame, and AVI counts its clock on.
  const bool byteSeek = timeline_.IsMpegStream() && !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK);
  int sought = -1;
  if (at <= start && byteSeek)
    sought = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BYTE);
  if (sought < 0)
    sought = av_seek_frame(format_, stream_, at, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(codec_);
  ++counts_.seeks;
  state_ = {};
  state_.decodedUpTo = at;
  return sought >= 0;
}

bool LibavDecoder::SendPacket(int64_t target) {
  // After a seek in an MPEG stream, whose parser flags the packets of key frames, the pictures
  // before the first key frame would only be decoded to be thrown away.
  const int64_t keyFrameDistance = timeline_.KeyFrameDistance();
  if (target != AV_NOPTS_VALUE && !state_.sentKeyFrame && timeline_.IsMpegStream() &&
      keyFrameDistance > 0) {
    if (!(packet_->flags & AV_PKT_FLAG_KEY))
      return true;
    // Nor from a key frame a whole key frame distance before the moment: another comes after
    // it, at or before the moment, and the frames from there on are the same without it.
    if (state_.trustKeyFrameDistance && packet_->pts != AV_NOPTS_VALUE &&
        packet_->pts <= target - keyFrameDistance)
      return true;
  }
  state_.sentKeyFrame = true;
  if (!palette_.empty() && !state_.paletteSent) {
    if (!av_packet_get_side_data(packet_, AV_PKT_DATA_PALETTE, nullptr)) {
      uint8_t* palette = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, palette_.size());
      if (palette)
        std::memcpy(palette, palette_.data(), palette_.size());
    }
    state_.paletteSent = true;
  }
  // A picture nothing refers to need not be decoded when a frame shown later, yet still at or
  // before the moment, has been sent already: that one will show instead. Only containers that
  // stamp packets with their display time.
  const int64_t pts = packet_->pts;
  const int64_t highestSent = state_.highestSent;
  const bool passed = target != AV_NOPTS_VALUE && stampsDisplayTimes_ && pts != AV_NOPTS_VALUE &&
                      highestSent != AV_NOPTS_VALUE && pts < highestSent;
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
    state_.sawKeyFrame = true;
  if (target != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts <= target &&
      (highestSent == AV_NOPTS_VALUE || pts > highestSent))
    state_.highestSent = pts;
  return true;
}

bool LibavDecoder::NextFrame(int64_t target) {
  bool draining = false;
  for (int packets = 0; packets < LibavTimeline::kPacketLimit; ++packets) {
    const int received = avcodec_receive_frame(codec_, received_);
    if (received == 0) {
      ++counts_.frames;
      return true;
    }
    if (received == AVERROR_EOF) {
      state_.ended = true;
      return false;
    }
    if (received != AVERROR(EAGAIN) || draining || clock_.Expired())
      return false;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // The time ran out, or the file ended: then the decoder gives up what it still holds.
      if (read == AVERROR_EXIT || clock_.Expired())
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

bool LibavDecoder::DecodeUpTo(int64_t target) {
  while (!state_.ended) {
    if (!NextFrame(target))
      return state_.ended;
    // After a seek, frames before the first key frame lean on pictures that were never decoded.
    const bool keyFrame = received_->key_frame || received_->pict_type == AV_PICTURE_TYPE_I;
    if (!state_.sawKeyFrame) {
      if (!keyFrame)
        continue;
      state_.sawKeyFrame = true;
    }
    if (received_->flags & AV_FRAME_FLAG_CORRUPT) {
      av_frame_unref(received_);
      continue;
    }
    int64_t pts = FramePts(received_);
    if (pts == AV_NOPTS_VALUE)
      pts = state_.decodedUpTo + timeline_.FrameDuration();
    // Kept on the frame: the next call compares with it, and a frame given up at the end of
    // the stream may carry no time of its own.
    received_->best_effort_timestamp = pts;
    state_.decodedUpTo = pts;
    state_.positioned = true;
    if (keyFrame) {
      timeline_.NoteKeyFrames(state_.lastKeyFrame, pts);
      state_.lastKeyFrame = pts;
    }
    if (pts <= target) {
      av_frame_unref(best_);
      av_frame_move_ref(best_, received_);
      state_.haveBest = true;
    } else {
      av_frame_unref(ahead_);
      av_frame_move_ref(ahead_, received_);
      state_.haveAhead = true;
      return true;
    }
  }
  return true;
}

const AVFrame* LibavDecoder::FirstFound() const {
  return state_.haveBest ? best_ : state_.haveAhead ? ahead_ : nullptr;
}

bool LibavDecoder::CanDecodeOn(int64_t target, int64_t window) const {
  if (!state_.positioned || !state_.haveBest || FramePts(best_) > target)
    return false;
  const int64_t sinceDecoded = target - state_.decodedUpTo;
  // An MPEG stream's index holds whatever its seeks passed, not key frames: past a key-frame
  // distance, a seek lands nearer the moment than the decoder stands.
  if (timeline_.IsMpegStream()) {
    const int64_t keyFrameDistance = timeline_.KeyFrameDistance();
    return sinceDecoded < (keyFrameDistance > 0 ? keyFrameDistance : window);
  }
  if (sinceDecoded <= window || timeline_.KeysUntrusted())
    return true;
  // A seek would start from the key frame before the moment; when the decoder is past that
  // already, decoding on is never more work.
  const int64_t keyFrame = timeline_.KeyFrameBefore(target);
  return keyFrame != AV_NOPTS_VALUE && keyFrame <= state_.decodedUpTo;
}

bool LibavDecoder::Locate(int64_t target) {
  if (CanDecodeOn(target, timeline_.FromMs(kDecodeOnWindowMs))) {
    if (state_.haveAhead && FramePts(ahead_) <= target) {
      av_frame_unref(best_);
      av_frame_move_ref(best_, ahead_);
      state_.haveAhead = false;
    }
    if (state_.haveAhead || DecodeUpTo(target))
      return true;
  }

  // Past the end the last frame shows: the seek aims at it, where the stream still has packets.
  const int64_t start = timeline_.Start();
  const int64_t length = timeline_.Length();
  const int64_t lastFrame = start + length - timeline_.FrameDuration();
  const int64_t aim = length > 0 && target > lastFrame ? lastFrame : target;
  int64_t margin = timeline_.IsMpegStream() ? timeline_.MpegSeekMargin() : 0;
  for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
    // The last attempt reads from the start, which cannot land late.
    if (attempt == kSeekAttempts - 1)
      margin = aim - start;
    const bool fromStart = timeline_.KeysUntrusted() || aim - margin <= start;
    SeekBefore(aim, margin);
    // A seek that landed late may have been told of a key frame that never came: the next one
    // starts from the first key frame it meets.
    state_.trustKeyFrameDistance = attempt == 0;
    if (!DecodeUpTo(target))
      return false;
    if (state_.haveBest)
      return true;
    // Nothing sound before the moment: the seek landed after it, unless this was the start,
    // where the first frame shows for every earlier moment.
    if (fromStart) {
      if (!state_.haveAhead)
        return false;
      av_frame_unref(best_);
      if (av_frame_ref(best_, ahead_) < 0)
        return false;
      state_.haveBest = true;
      return true;
    }
    ++counts_.lateSeeks;
    margin = timeline_.WiderSeekMargin(margin);
  }
  return false;
}
