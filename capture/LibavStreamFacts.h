#pragma once
#include <windows.h>

#include <string>

#include "imaging/DisplayFacts.h"

struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;

// What the libraries say about a movie's container and streams, in the program's own terms.

// The name players show for a codec (an AVCodecID); others as the libraries name them.
std::string CodecName(int codecId);
// MPEG transport and program streams (and raw MPEG video), by the libraries' demuxer names.
bool IsMpegContainer(const AVInputFormat* format);
// QuickTime and MP4, by the libraries' demuxer name.
bool IsMovContainer(const AVInputFormat* format);
// Containers whose packets carry the time their picture is shown. An MPEG stream's packets carry
// it as their PES time stamp; those that share a packet have none.
bool StampsDisplayTimes(const AVInputFormat* format);
// Whether a demuxer recognises the file at `utf8Path` by its bytes, not by its name alone.
bool KnownByContent(const char* utf8Path);
// How the pictures of `stream` are shown, `stored` in size, as the stream's parameters and side
// data say.
DisplayFacts ReadStreamDisplayFacts(AVFormatContext* format, int stream, SIZE stored);
// Takes the light levels a picture carries into `facts`: HEVC keeps them in its pictures.
void TakePictureLightLevels(const AVFrame* picture, DisplayFacts& facts);
