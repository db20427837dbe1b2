#pragma once
#include <windows.h>

#include "base/HelperThread.h"
#include "base/TextBuffer.h"
#include "capture/BoundedDirectShowSource.h"
#include "capture/EngineChoice.h"
#include "capture/FrameSource.h"
#include "capture/LibavSource.h"
#include "capture/ParallelReader.h"

// The frame source the worker reads every movie through. The libraries look at every movie first;
// ChooseEngine then decides from what they found which engine reads it and how its pictures are
// converted: the libraries whatever they open, DirectShow the rest. A movie the libraries open but
// cannot read its first frame from goes to DirectShow, while nothing was read; one DirectShow
// opens but cannot read its first frame from goes to the libraries, as does one DirectShow gets
// stuck on, whose every engine step is bounded in time, for the cells still to come.
class MovieSource : public FrameSource {
 public:
  using Engine = MovieEngine;

  MovieSource() = default;
  ~MovieSource() override;

  // When neither engine opens the movie: "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです" for a file that holds
  // no movie at all, "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません" for a movie without video, else DirectShow's
  // own message.
  bool Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override;
  SIZE ShownSize() const override;
  void PlanCells(SIZE drawn) override;
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  bool LastFrameSpan(FrameSpan& span) const override;
  bool ReadsOnCheaply() const override;
  void DescribeStreams(MovieSummary& summary) const override;
  // The libraries read the moments ahead through two decoders where they split into runs
  // between key frames (see ParallelReader).
  void ExpectMoments(LONGLONG first, LONGLONG interval, int count) override;
  void UseCores(int cores) override { cores_ = cores; }
  void Close() override;
  // Starts the libraries opening `path` on a thread of their own; an Open of the same path then
  // takes what they found, waiting if need be. The program starts this before it makes its
  // windows, which take about as long.
  void OpenAhead(const char* path);

  // Whether the libraries are reading the expected moments ahead, and whether they started to for
  // the movie opened last (kept after Close, for benchmarks).
  bool ReadingAhead() const { return reader_.Running(); }
  bool ReadAhead() const { return readAhead_; }
  // The engine reading the open movie.
  Engine ActiveEngine() const { return engine_; }
  // "directshow", "libav" or "none", as benchmarks print and tests compare it.
  static const char* EngineName(Engine engine);

 private:
  const FrameSource* Active() const;
  FrameSource* Active();
  // Waits for an opening ahead and forgets it. True when it opened `path` (null: none does); then
  // `result` is its answer and the libraries hold what they opened.
  bool FinishAhead(const char* path, LibavSource::OpenResult& result);
  static void OpenAheadOn(void* source);
  // Hands the movie to the libraries when they open it with DirectShow's picture size (the sheet
  // is laid out for it); once per movie. True when they took it.
  bool SwitchToLibrary();
  // Hands the movie to DirectShow when the libraries could not read its first frame and
  // DirectShow opens it with the same picture size; once per movie.
  bool SwitchToDirectShow();

  BoundedDirectShowSource directShow_;
  LibavSource libav_;
  ParallelReader reader_;
  Engine engine_ = Engine::kNone;
  TextBuffer path_;
  SIZE drawn_ = {0, 0};
  bool directShowRead_ = false;
  bool libraryRead_ = false;
  bool switchTried_ = false;
  FrameSpan lastSpan_;
  // Frame rate and codecs as the libraries saw them at the open, whichever engine reads.
  MovieSummary streams_;
  bool haveSpan_ = false;
  bool readAhead_ = false;
  // 0: every core the process may use.
  int cores_ = 0;
  TextBuffer aheadPath_;
  LibavSource::OpenResult aheadResult_ = LibavSource::OpenResult::kFailed;
  bool aheadStarted_ = false;
  // Last: the opening ahead is waited for before what it works on goes.
  HelperThread ahead_;
};
