#include "capture/MovieSource.h"

#include <algorithm>

#include <cstring>

#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/UsableCores.h"
#include "sheet/ReadPlan.h"

MovieSource::~MovieSource() {
  Close();
}

bool MovieSource::Open(const char* path, TextBuffer& failure) {
  LibavSource::OpenResult library = LibavSource::OpenResult::kFailed;
  const bool openedAhead = FinishAhead(path, library);
  if (!openedAhead)
    Close();
  streams_ = MovieSummary();
  readAhead_ = false;
  path_.Assign(path);
  // The libraries look first: what they find decides the engine.
  if (!openedAhead)
    library = libav_.OpenMovie(path);
  MovieFacts movie;
  movie.libraryOpen = library;
  if (library == LibraryOpen::kOpened) {
    movie.display = libav_.Display();
    libav_.DescribeStreams(streams_);
  }
  const EnginePlan plan = ChooseEngine(movie);
  // Both answers take the message of a movie without video.
  if (plan.engine == Engine::kNone) {
    libav_.Close();
    failure.Assign(ProgramText::Get(IDS_NO_VIDEO));
    return false;
  }
  if (plan.engine == Engine::kLibav) {
    libav_.UseConversion(plan.conversion);
    engine_ = Engine::kLibav;
    return true;
  }
  libav_.Close();
  // Another graph could get stuck as one of this process did already, or trip over it.
  const bool tryDirectShow = BoundedDirectShowSource::StuckThreads() == 0;
  if (tryDirectShow && directShow_.Open(path, failure)) {
    engine_ = Engine::kDirectShow;
    return true;
  }
  // Closing keeps no trace of why it failed; the reason is needed below.
  const bool directShowFoundNoVideo =
      directShow_.LastFailure() == DirectShowSource::Failure::kNoVideo;
  directShow_.Close();
  // Either engine may be the one that knows the file holds sound but no picture.
  if (library == LibavSource::OpenResult::kNoVideo || directShowFoundNoVideo)
    failure.Assign(ProgramText::Get(IDS_NO_VIDEO));
  else if (library == LibavSource::OpenResult::kNotAMovie || !tryDirectShow)
    failure.Assign(ProgramText::Get(IDS_UNSUPPORTED_FORMAT));
  // Otherwise DirectShow's message stands.
  return false;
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
  // This object is not const, so the const added to share the lookup may be cast away again.
  return const_cast<FrameSource*>(static_cast<const MovieSource*>(this)->Active());
}

SIZE MovieSource::FrameSize() const {
  const FrameSource* active = Active();
  return active ? active->FrameSize() : SIZE{0, 0};
}

SIZE MovieSource::ShownSize() const {
  const FrameSource* active = Active();
  return active ? active->ShownSize() : SIZE{0, 0};
}

void MovieSource::PlanCells(SIZE drawn) {
  // Kept because only the active engine is told; SwitchToLibrary passes it on to the libraries
  // later.
  drawn_ = drawn;
  if (FrameSource* active = Active())
    active->PlanCells(drawn);
}

void MovieSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = latest = 0;
  if (FrameSource* active = Active())
    active->SeekableRange(earliest, latest);
}

void MovieSource::ExpectMoments(LONGLONG first, LONGLONG interval, int count) {
  reader_.Stop();
  if (engine_ != Engine::kLibav)
    return;
  const int usable = UsableCores();
  const int cores = cores_ > 0 ? std::min(cores_, usable) : usable;
  if (reader_.Start(libav_, path_.Chars(), first, interval, count, cores)) {
    readAhead_ = true;
    return;
  }
  // Read alone, with frame threads: as many as the memory allows, where a picture is large, and
  // no more than the cores this movie has of its own.
  const int threads =
      ReadPlan::ThreadsAlone(cores, libav_.PictureBytes(), libav_.DecoderPictures());
  if (threads < usable)
    libav_.UseDecoderThreads(threads);
}

bool MovieSource::FrameAt(LONGLONG moment, DibImage& frame) {
  haveSpan_ = false;
  FrameSource* active = Active();
  if (!active)
    return false;
  if (engine_ == Engine::kLibav) {
    const int ahead = reader_.Take(moment, frame);
    if (ahead != ParallelReader::kNotAhead) {
      haveSpan_ = ahead == 1;
      lastSpan_ = reader_.LastSpan();
      return ahead == 1;
    }
  }
  const bool read = active->FrameAt(moment, frame);
  if (read)
    haveSpan_ = active->LastFrameSpan(lastSpan_);
  if (engine_ == Engine::kLibav) {
    if (read) {
      libraryRead_ = true;
      return read;
    }
    // A stream the libraries open but cannot decode may be one a DirectShow filter reads.
    if (!libraryRead_ && SwitchToDirectShow()) {
      const bool shown = directShow_.FrameAt(moment, frame);
      haveSpan_ = shown && directShow_.LastFrameSpan(lastSpan_);
      directShowRead_ = shown;
      return shown;
    }
    return false;
  }
  if (read) {
    directShowRead_ = true;
    return read;
  }
  // A damaged file DirectShow renders but cannot decode would give a sheet with nothing on it;
  // one it got stuck on, a sheet that ends in black cells.
  if ((!directShowRead_ || directShow_.GaveUp()) && SwitchToLibrary()) {
    const bool library = libav_.FrameAt(moment, frame);
    haveSpan_ = library && libav_.LastFrameSpan(lastSpan_);
    return library;
  }
  return false;
}

void MovieSource::DescribeStreams(MovieSummary& summary) const {
  summary.rateNumerator = streams_.rateNumerator;
  summary.rateDenominator = streams_.rateDenominator;
  summary.videoCodec = streams_.videoCodec;
  summary.audioCodec = streams_.audioCodec;
}

bool MovieSource::ReadsOnCheaply() const {
  const FrameSource* active = Active();
  return !active || active->ReadsOnCheaply();
}

bool MovieSource::LastFrameSpan(FrameSpan& span) const {
  if (haveSpan_)
    span = lastSpan_;
  return haveSpan_;
}

bool MovieSource::SwitchToLibrary() {
  if (switchTried_)
    return false;
  // Set before the attempt, so a movie the libraries refuse is not opened again for every failing
  // cell. Close clears it.
  switchTried_ = true;
  if (libav_.OpenMovie(path_.Chars()) != LibavSource::OpenResult::kOpened)
    return false;
  reader_.Stop();
  // The sheet is laid out for DirectShow's picture.
  const SIZE before = directShow_.ShownSize();
  const SIZE after = libav_.ShownSize();
  // A movie shown at 640x480 by DirectShow and 720x480 by the libraries stays with DirectShow, and
  // this cell fails.
  if (before.cx != after.cx || before.cy != after.cy) {
    libav_.Close();
    return false;
  }
  libav_.PlanCells(drawn_);
  directShow_.Close();
  engine_ = Engine::kLibav;
  return true;
}

bool MovieSource::SwitchToDirectShow() {
  if (switchTried_ || BoundedDirectShowSource::StuckThreads() > 0)
    return false;
  switchTried_ = true;
  TextBuffer failure;
  if (!directShow_.Open(path_.Chars(), failure))
    return false;
  // The sheet is laid out for the libraries' picture.
  const SIZE before = libav_.ShownSize();
  const SIZE after = directShow_.ShownSize();
  if (before.cx != after.cx || before.cy != after.cy) {
    directShow_.Close();
    return false;
  }
  reader_.Stop();
  directShow_.PlanCells(drawn_);
  libav_.Close();
  engine_ = Engine::kDirectShow;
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

void MovieSource::OpenAhead(const char* path) {
  // Waits for any earlier opening and empties libav_. From Run until FinishAhead joins the thread,
  // libav_, aheadPath_ and aheadResult_ belong to it.
  Close();
  aheadPath_.Assign(path);
  aheadStarted_ = true;
  // Without a thread of its own the opening is simply done now.
  ahead_.Run(OpenAheadOn, this);
}

void MovieSource::OpenAheadOn(void* source) {
  MovieSource& self = *static_cast<MovieSource*>(source);
  self.aheadResult_ = self.libav_.OpenMovie(self.aheadPath_.Chars());
}

bool MovieSource::FinishAhead(const char* path, LibavSource::OpenResult& result) {
  if (!aheadStarted_)
    return false;
  ahead_.Join();
  aheadStarted_ = false;
  // The paths must match byte for byte. On a mismatch libav_ may still hold the other movie, and
  // closing it is left to the caller.
  if (!path || std::strcmp(path, aheadPath_.Chars()) != 0)
    return false;
  result = aheadResult_;
  return true;
}

void MovieSource::Close() {
  LibavSource::OpenResult ignored;
  FinishAhead(nullptr, ignored);
  reader_.Stop();
  directShow_.Close();
  libav_.Close();
  engine_ = Engine::kNone;
  drawn_ = {0, 0};
  directShowRead_ = false;
  libraryRead_ = false;
  switchTried_ = false;
}
