/*
 * Checks two kinds of lookup against tables of expected answers: the display name for a codec id,
 * and the container traits of a demuxer. No movie is opened, as FFmpeg's own constants and its
 * registered demuxers are the only input.
 */
#include "capture/LibavStreamFacts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(LibavStreamFactsTest, CodecNameGivesPlayersNamesAndTheLibrariesForTheRest) {
  struct Case {
    AVCodecID id;
    const char* name;
  };
  const Case cases[] = {
      {AV_CODEC_ID_H264, "H.264"},
      {AV_CODEC_ID_MPEG1VIDEO, "MPEG-1"},
      {AV_CODEC_ID_WMV3, "WMV9"},
      {AV_CODEC_ID_MJPEG, "Motion JPEG"},
      {AV_CODEC_ID_RV40, "RealVideo 4"},
      // Both PCM layouts are the same to a viewer.
      {AV_CODEC_ID_PCM_S16LE, "PCM"},
      {AV_CODEC_ID_PCM_S24LE, "PCM"},
      // Not in the table: as the libraries name them.
      {AV_CODEC_ID_FFV1, "ffv1"},
      {AV_CODEC_ID_NONE, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.name, CodecName(c.id));
  }
}

TEST(LibavStreamFactsTest, ContainerKindsByDemuxerName) {
  struct Case {
    const char* demuxer;
    bool mpeg;
    bool mov;
    // Independent of the two kinds above: matroska is neither yet has it, while mpegvideo is MPEG
    // yet lacks it.
    bool stampsDisplayTimes;
  };
  const Case cases[] = {
      {"mpegts", true, false, true},
      {"mpeg", true, false, true},
      // Raw MPEG video has no time stamps of its own.
      {"mpegvideo", true, false, false},
      {"mov", false, true, true},
      {"matroska", false, false, true},
      {"avi", false, false, false},
      {"asf", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.demuxer);
    const AVInputFormat* format = av_find_input_format(c.demuxer);
    // A demuxer left out of the FFmpeg build must stop the test here: null answers false to all
    // three questions, just what the avi and asf rows expect, so they would pass unchecked.
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(c.mpeg, IsMpegContainer(format));
    EXPECT_EQ(c.mov, IsMovContainer(format));
    EXPECT_EQ(c.stampsDisplayTimes, StampsDisplayTimes(format));
  }
  // Null is a valid argument and belongs to no kind.
  EXPECT_FALSE(IsMpegContainer(nullptr));
  EXPECT_FALSE(IsMovContainer(nullptr));
  EXPECT_FALSE(StampsDisplayTimes(nullptr));
}

}  // namespace
