/*
 * Turns what the libraries report about a stream, a picture or a container into the program's own
 * terms. ReadStreamDisplayFacts gathers the display facts from the stream's parameters and side
 * data, passing each library constant through a small mapping function. TakePictureLightLevels can
 * then add the light levels that only a decoded picture carries, through the same two helpers. The
 * container tests compare demuxer names, and KnownByContent probes a file by itself. Nothing is
 * kept between calls; the results live in the returned or passed DisplayFacts.
 */
#include "capture/LibavStreamFacts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

#include "imaging/FrameOrientation.h"

namespace {

// Keeps "not said" apart from "said, but not handled": unspecified and reserved values give
// kUnspecified, while a named matrix without a case here, such as SMPTE 240M or RGB, gives kOther.
// Both forms of BT.2020, constant luminance or not, become one value.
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

// SMPTE 240M counts as BT.601 here, although MatrixOf gives kOther for the matrix of that name.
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

// Only the two HDR curves are told apart. An unspecified or unfamiliar transfer counts as SDR, so
// a stream must name PQ or HLG to be anything else.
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

// The bottom positions have no case of their own and give kOther, distinct from a stream that says
// nothing.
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

// Leaves the peak as it was when the metadata is missing or has no luminance; the denominator
// check keeps av_q2d from dividing by zero. The value is a fraction in nits: 10000000/10000 gives
// 1000.
void TakeMastering(const AVMasteringDisplayMetadata* mastering, DisplayFacts& facts) {
  if (mastering && mastering->has_luminance && mastering->max_luminance.den > 0)
    facts.masteringPeakNits = av_q2d(mastering->max_luminance);
}

// A MaxCLL of 0 means the level is unknown, so it never replaces a value already in `facts`.
void TakeLightLevel(const AVContentLightMetadata* light, DisplayFacts& facts) {
  if (light && light->MaxCLL > 0)
    facts.maxContentLightNits = light->MaxCLL;
}

// Compares the whole name, so a demuxer that lists several names must be given with its full
// comma-separated list; "mp4" alone would not match the MOV demuxer. A null format matches
// nothing.
bool NamedFormat(const AVInputFormat* format, const char* name) {
  return format && std::strcmp(format->name, name) == 0;
}

}  // namespace

std::string CodecName(int codecId) {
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
  // Several ids may share a name, as the two PCM depths do, so the name cannot be turned back into
  // an id.
  for (const auto& known : kNames) {
    if (known.id == codecId)
      return known.name;
  }
  // A codec outside the table gets the library's own short name: FFV1 shows as "ffv1".
  const char* name = avcodec_get_name(static_cast<AVCodecID>(codecId));
  return name ? name : "";
}

bool IsMpegContainer(const AVInputFormat* format) {
  return NamedFormat(format, "mpegts") || NamedFormat(format, "mpeg") ||
         NamedFormat(format, "mpegvideo");
}

bool IsMovContainer(const AVInputFormat* format) {
  return NamedFormat(format, "mov,mp4,m4a,3gp,3g2,mj2");
}

// Not the same set as IsMpegContainer: "mpegvideo", the bare video stream without a container's
// time stamps, is left out here.
bool StampsDisplayTimes(const AVInputFormat* format) {
  return IsMovContainer(format) || NamedFormat(format, "matroska,webm") ||
         NamedFormat(format, "mpegts") || NamedFormat(format, "mpeg");
}

// Opens the file on its own, since a failed avformat_open_input has already freed its context.
// False also when the file cannot be opened or probed.
bool KnownByContent(const char* utf8Path) {
  AVIOContext* io = nullptr;
  if (avio_open(&io, utf8Path, AVIO_FLAG_READ) < 0)
    return false;
  const AVInputFormat* format = nullptr;
  // The path lets the probe weigh the file's extension too; the zeros mean starting at the
  // beginning with the library's default probe size.
  const int score = av_probe_input_buffer2(io, &format, utf8Path, nullptr, 0, 0);
  avio_closep(&io);
  // `format` points to the library's own static description, so it outlives `io`. A matching
  // extension alone scores no more than AVPROBE_SCORE_EXTENSION, so only a higher score shows that
  // the bytes were recognised; a negative error code fails the test as well.
  return format && score > AVPROBE_SCORE_EXTENSION;
}

// `streamIndex` must be a valid index of a video stream, because `p->format` is read as a pixel
// format. `stored` comes from the caller, which passes the decoder's picture size.
DisplayFacts ReadStreamDisplayFacts(AVFormatContext* format, int streamIndex, SIZE stored) {
  AVStream* stream = format->streams[streamIndex];
  const AVCodecParameters* p = stream->codecpar;
  DisplayFacts facts;
  facts.stored = stored;
  // Weighs the container's pixel shape against the codec's; 0/1 comes back when neither says one.
  const AVRational shape = av_guess_sample_aspect_ratio(format, stream, nullptr);
  facts.sampleAspectNum = shape.num;
  facts.sampleAspectDen = shape.den;
  size_t size = 0;
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  // A display matrix is nine 32-bit values, 36 bytes; with less, the orientation keeps its
  // default. The copy avoids reading integers through a byte pointer that promises no alignment.
  if (matrix && size >= 9 * sizeof(int32_t)) {
    int32_t values[9];
    std::memcpy(values, matrix, sizeof(values));
    facts.orientation = OrientationFromDisplayMatrix(values);
  }
  facts.matrix = MatrixOf(p->color_space);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(p->format));
  // The "yuvj" formats, such as yuvj420p, mean full range by their very name, so they win below
  // even over a range marked as limited. The descriptor is null when the pixel format is unknown.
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
  return facts;
}

// Values the picture does not carry stay as the stream gave them. Only numbers are taken, so the
// picture may be released afterwards.
void TakePictureLightLevels(const AVFrame* picture, DisplayFacts& facts) {
  const AVFrameSideData* mastering =
      av_frame_get_side_data(picture, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
  const AVFrameSideData* light = av_frame_get_side_data(picture, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
  TakeMastering(
      mastering ? reinterpret_cast<const AVMasteringDisplayMetadata*>(mastering->data) : nullptr,
      facts);
  TakeLightLevel(light ? reinterpret_cast<const AVContentLightMetadata*>(light->data) : nullptr,
                 facts);
}
