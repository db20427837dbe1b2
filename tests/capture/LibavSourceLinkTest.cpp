// FFmpeg's DLLs stand beside this executable; if one were missing or of another build, Windows
// would refuse to start it or these answers would differ.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace {

struct LibraryCase {
  const char* name;
  unsigned loaded;    // what the DLL answers
  unsigned compiled;  // what the headers were
  unsigned major;
  unsigned minor;
};

TEST(LibavLinkTest, LoadsTheLgplBuildOfFfmpeg51) {
  const LibraryCase libraries[] = {
      {"avformat", avformat_version(), LIBAVFORMAT_VERSION_INT, 59, 27},
      {"avcodec", avcodec_version(), LIBAVCODEC_VERSION_INT, 59, 37},
      {"avutil", avutil_version(), LIBAVUTIL_VERSION_INT, 57, 28},
      {"swscale", swscale_version(), LIBSWSCALE_VERSION_INT, 6, 7},
  };
  for (const LibraryCase& row : libraries) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.compiled, row.loaded);
    EXPECT_EQ(row.major, AV_VERSION_MAJOR(row.loaded));
    EXPECT_EQ(row.minor, AV_VERSION_MINOR(row.loaded));
  }
  // The program ships under terms that allow only the LGPL parts of FFmpeg.
  const std::string configuration = avcodec_configuration();
  EXPECT_EQ(std::string::npos, configuration.find("--enable-gpl")) << configuration;
  EXPECT_EQ(std::string::npos, configuration.find("--enable-nonfree")) << configuration;
  EXPECT_EQ(std::string::npos, configuration.find("--enable-version3")) << configuration;
  EXPECT_STREQ("LGPL version 2.1 or later", avcodec_license());
  EXPECT_STREQ("LGPL version 2.1 or later", avformat_license());
  EXPECT_STREQ("LGPL version 2.1 or later", avutil_license());
  EXPECT_STREQ("LGPL version 2.1 or later", swscale_license());
}

TEST(LibavLinkTest, HasADecoderForEveryVideoCodecOfTheContainers) {
  struct DecoderCase {
    AVCodecID id;
    const char* name;
  };
  const DecoderCase decoders[] = {
      {AV_CODEC_ID_H264, "h264"},
      {AV_CODEC_ID_HEVC, "hevc"},
      {AV_CODEC_ID_MPEG1VIDEO, "mpeg1video"},
      {AV_CODEC_ID_MPEG2VIDEO, "mpeg2video"},
      {AV_CODEC_ID_MPEG4, "mpeg4"},
      {AV_CODEC_ID_MSMPEG4V1, "msmpeg4v1"},
      {AV_CODEC_ID_MSMPEG4V2, "msmpeg4v2"},
      {AV_CODEC_ID_MSMPEG4V3, "msmpeg4"},
      {AV_CODEC_ID_WMV1, "wmv1"},
      {AV_CODEC_ID_WMV2, "wmv2"},
      {AV_CODEC_ID_WMV3, "wmv3"},
      {AV_CODEC_ID_VC1, "vc1"},
      {AV_CODEC_ID_VP8, "vp8"},
      {AV_CODEC_ID_VP9, "vp9"},
      {AV_CODEC_ID_MJPEG, "mjpeg"},
      {AV_CODEC_ID_THEORA, "theora"},
  };
  for (const DecoderCase& row : decoders) {
    SCOPED_TRACE(row.name);
    const AVCodec* codec = avcodec_find_decoder(row.id);
    ASSERT_NE(nullptr, codec);
    // FFmpeg's own decoder, not a wrapper around a library that is not shipped.
    EXPECT_STREQ(row.name, codec->name);
  }
}

TEST(LibavLinkTest, HasADemuxerForEveryContainer) {
  // The names a caller asks for; several demuxers answer to more than one.
  const char* const names[] = {"mpegts", "mpeg", "mpegvideo", "mov", "mp4",  "matroska", "webm",
                               "avi",    "asf",  "flv",       "ogg", "h264", "hevc",     "m4v"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, av_find_input_format(name));
  }
  // Movies are read from files only.
  void* opaque = nullptr;
  std::string protocols;
  while (const char* protocol = avio_enum_protocols(&opaque, 0)) {
    protocols += protocol;
    protocols += ' ';
  }
  EXPECT_EQ("file ", protocols);
}

TEST(LibavLinkTest, ConvertsDecodedPicturesToTheSheetsPixelLayout) {
  // Decoders give planar YUV; a 32-bit DIB holds blue, green, red and one unused byte.
  const AVPixelFormat inputs[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P,    AV_PIX_FMT_YUV422P,
                                  AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_NV12};
  for (AVPixelFormat input : inputs) {
    SCOPED_TRACE(av_get_pix_fmt_name(input));
    EXPECT_TRUE(sws_isSupportedInput(input));
  }
  EXPECT_TRUE(sws_isSupportedOutput(AV_PIX_FMT_BGR0));

  // One real conversion of a studio-range picture, as decoders give it: white over black, no
  // colour. The rows must keep their order and the range must be stretched to 0..255.
  const int width = 16;
  const int height = 8;
  std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context(
      sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR0,
                     SWS_BILINEAR, nullptr, nullptr, nullptr),
      sws_freeContext);
  ASSERT_NE(nullptr, context);
  const uint8_t kStudioWhite = 235;
  const uint8_t kStudioBlack = 16;
  const uint8_t kNoColour = 128;
  uint8_t luma[width * height];
  std::memset(luma, kStudioWhite, sizeof(luma) / 2);
  std::memset(luma + sizeof(luma) / 2, kStudioBlack, sizeof(luma) / 2);
  uint8_t chroma_u[width * height / 4];
  uint8_t chroma_v[width * height / 4];
  std::memset(chroma_u, kNoColour, sizeof(chroma_u));
  std::memset(chroma_v, kNoColour, sizeof(chroma_v));
  const uint8_t* const source[] = {luma, chroma_u, chroma_v};
  const int source_strides[] = {width, width / 2, width / 2};
  uint8_t pixels[width * height * 4] = {};
  uint8_t* const target[] = {pixels};
  const int target_strides[] = {width * 4};
  EXPECT_EQ(height,
            sws_scale(context.get(), source, source_strides, 0, height, target, target_strides));
  for (int y = 0; y < height; ++y) {
    const int expected = y < height / 2 ? 255 : 0;
    for (int x = 0; x < width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        ASSERT_NEAR(expected, pixels[(y * width + x) * 4 + channel], 1)
            << "x " << x << " y " << y << " channel " << channel;
      }
    }
  }
}

}  // namespace
