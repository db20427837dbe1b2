#include "capture/MovieSource.h"

#include "base/RunningUnderWine.h"
#include "base/TextBuffer.h"

namespace {
const char kUnsupportedFormat[] = "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです";
const char kNoVideo[] = "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません";
}  // namespace

MovieSource::~MovieSource() {
  Close();
}

int MovieSource::Open(const char* path, TextBuffer& failure) {
  Close();
  readAhead_ = false;
  path_.Assign(path);
  // The libraries look first only to tell an MPEG stream, which DirectShow would open but
  // seek only to the nearest key frame.
  const LibavSource::OpenResult library = libav_.OpenMovie(path);
  if (library == LibavSource::OpenResult::kOpened && libav_.IsMpegStream()) {
    engine_ = Engine::kLibav;
    return 1;
  }
  // Wine's DirectShow decodes these with the same FFmpeg decoders and converts them with
  // arithmetic the libraries' frames can be put through here: the very pictures, without its
  // per-cell pipeline flush and its memory kept per movie.
  if (library == LibavSource::OpenResult::kOpened && wineAlike_ && libav_.MatchesWinePictures()) {
    libav_.ConvertLikeWine(true);
    engine_ = Engine::kLibav;
    return 1;
  }
  if (directShow_.Open(path, failure)) {
    libav_.Close();
    engine_ = Engine::kDirectShow;
    return 1;
  }
  // Closing keeps no trace of why it failed; the reason is needed below.
  const bool directShowFoundNoVideo =
      directShow_.LastFailure() == DirectShowSource::Failure::kNoVideo;
  directShow_.Close();
  if (library == LibavSource::OpenResult::kOpened) {
    engine_ = Engine::kLibav;
    return 1;
  }
  // Either engine may be the one that knows the file holds sound but no picture.
  if (library == LibavSource::OpenResult::kNoVideo || directShowFoundNoVideo)
    failure.Assign(kNoVideo);
  else if (library == LibavSource::OpenResult::kNotAMovie)
    failure.Assign(kUnsupportedFormat);
  // Otherwise DirectShow's message stands.
  return 0;
}

const FrameSource* MovieSource::Active() const {
  switch (engine_) {
    case Engine::kDirectShow:
      return &directShow_;
    case Engine::kLibav:
      return &libav_;
    default:
      return nullptr;
  }
}

FrameSource* MovieSource::Active() {
  return const_cast<FrameSource*>(static_cast<const MovieSource*>(this)->Active());
}

SIZE MovieSource::FrameSize() const {
  const FrameSource* active = Active();
  return active ? active->FrameSize() : SIZE{0, 0};
}

void MovieSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = latest = 0;
  if (FrameSource* active = Active())
    active->SeekableRange(earliest, latest);
}

void MovieSource::ExpectMoments(LONGLONG first, LONGLONG interval, int count) {
  reader_.Stop();
  if (engine_ == Engine::kLibav && reader_.Start(libav_, path_.Chars(), first, interval, count))
    readAhead_ = true;
}

int MovieSource::FrameAt(LONGLONG moment, DibImage& frame) {
  FrameSource* active = Active();
  if (!active)
    return 0;
  if (engine_ == Engine::kLibav) {
    const int ahead = reader_.Take(moment, frame);
    if (ahead != ParallelReader::kNotAhead) {
      libraryRead_ = libraryRead_ || ahead;
      return ahead;
    }
  }
  const int read = active->FrameAt(moment, frame);
  if (engine_ == Engine::kLibav) {
    libraryRead_ = libraryRead_ || read;
    return read || !libav_.LeftWinesWay() ? read : LeaveWinesWay(moment, frame);
  }
  if (engine_ != Engine::kDirectShow)
    return read;
  if (read) {
    directShowRead_ = true;
    return read;
  }
  // A damaged file DirectShow renders but cannot decode would give a sheet with nothing on it.
  if (!directShowRead_ && SwitchToLibrary())
    return libav_.FrameAt(moment, frame);
  return 0;
}

int MovieSource::LeaveWinesWay(LONGLONG moment, DibImage& frame) {
  // An interlaced picture, which Wine's DirectShow would deinterlace: it takes the movie while
  // nothing is on the sheet yet; after that the libraries go on with their own conversion.
  if (!libraryRead_ && SwitchToDirectShow())
    return FrameAt(moment, frame);
  libav_.ConvertLikeWine(false);
  return libav_.FrameAt(moment, frame);
}

bool MovieSource::SwitchToDirectShow() {
  TextBuffer failure;
  return directShow_.Open(path_.Chars(), failure) &&
         HandOver(libav_, directShow_, Engine::kDirectShow);
}

bool MovieSource::SwitchToLibrary() {
  if (switchTried_)
    return false;
  switchTried_ = true;
  return libav_.OpenMovie(path_.Chars()) == LibavSource::OpenResult::kOpened &&
         HandOver(directShow_, libav_, Engine::kLibav);
}

bool MovieSource::HandOver(FrameSource& from, FrameSource& to, Engine engine) {
  reader_.Stop();
  const SIZE before = from.FrameSize();
  const SIZE after = to.FrameSize();
  if (before.cx != after.cx || before.cy != after.cy) {
    to.Close();
    return false;
  }
  from.Close();
  engine_ = engine;
  return true;
}

const char* MovieSource::EngineName(Engine engine) {
  switch (engine) {
    case Engine::kDirectShow:
      return "directshow";
    case Engine::kLibav:
      return "libav";
    default:
      return "none";
  }
}

void MovieSource::Close() {
  reader_.Stop();
  directShow_.Close();
  libav_.Close();
  engine_ = Engine::kNone;
  directShowRead_ = libraryRead_ = false;
  switchTried_ = false;
}
