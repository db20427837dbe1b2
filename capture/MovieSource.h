#pragma once
#include <windows.h>

#include "base/RunningUnderWine.h"
#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "capture/FrameSource.h"
#include "capture/LibavSource.h"
#include "capture/ParallelReader.h"

// The frame source the worker reads every movie through: DirectShow first, and FFmpeg's
// libraries where DirectShow cannot open the movie, renders no video, or seeks only near the
// moment (MPEG program and transport streams), and under Wine for the movies whose pictures they
// give byte for byte as its DirectShow would. A movie DirectShow opens but cannot read its first
// frame from goes to the libraries as well, while nothing DirectShow read is on the sheet.
class MovieSource : public FrameSource {
 public:
  enum class Engine { kNone, kDirectShow, kLibav };

  // `wineAlike`: hand the libraries the movies whose pictures they give exactly as Wine's
  // DirectShow does (see LibavSource::MatchesWinePictures). Only under Wine: Windows' own
  // decoders give other pictures.
  explicit MovieSource(bool wineAlike = RunningUnderWine()) : wineAlike_(wineAlike) {}
  ~MovieSource() override;

  // When neither engine opens the movie: "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです" for a file that holds
  // no movie at all, "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません" for a movie without video, else DirectShow's
  // own message.
  int Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override;
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  int FrameAt(LONGLONG moment, DibImage& frame) override;
  // The libraries read the moments ahead through two decoders where they split into runs
  // between key frames (see ParallelReader).
  void ExpectMoments(LONGLONG first, LONGLONG interval, int count) override;
  void Close() override;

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
  // Hands the movie to the libraries when they open it with DirectShow's picture size (the sheet
  // is laid out for it); once per movie. True when they took it.
  bool SwitchToLibrary();
  // For a movie the libraries read as Wine's DirectShow would until a frame turned out otherwise.
  int LeaveWinesWay(LONGLONG moment, DibImage& frame);
  // Hands the movie back to DirectShow when it opens it with the libraries' picture size.
  bool SwitchToDirectShow();
  // Lets `from` go once `to`, just opened, gives the same picture size (the sheet is laid out
  // for it); else lets `to` go. True when `to` took the movie.
  bool HandOver(FrameSource& from, FrameSource& to, Engine engine);

  DirectShowSource directShow_;
  LibavSource libav_;
  ParallelReader reader_;
  Engine engine_ = Engine::kNone;
  bool wineAlike_;
  TextBuffer path_;
  bool directShowRead_ = false;
  bool libraryRead_ = false;
  bool switchTried_ = false;
  bool readAhead_ = false;
};
