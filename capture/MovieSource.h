#pragma once
#include <windows.h>

#include "base/TextBuffer.h"
#include "capture/DirectShowSource.h"
#include "capture/FrameSource.h"
#include "capture/LibavSource.h"

// The frame source the worker reads every movie through: DirectShow first, and FFmpeg's
// libraries where DirectShow cannot open the movie, renders no video, or seeks only near the
// moment (MPEG program and transport streams). A movie DirectShow opens but cannot read its first
// frame from goes to the libraries as well, while nothing DirectShow read is on the sheet.
class MovieSource : public FrameSource {
 public:
  enum class Engine { kNone, kDirectShow, kLibav };

  MovieSource() = default;
  ~MovieSource() override;

  // When neither engine opens the movie: "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです" for a file that holds
  // no movie at all, "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません" for a movie without video, else DirectShow's
  // own message.
  int Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override;
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  int FrameAt(LONGLONG moment, DibImage& frame) override;
  void Close() override;

  // The engine reading the open movie.
  Engine ActiveEngine() const { return engine_; }

 private:
  const FrameSource* Active() const;
  FrameSource* Active();
  // Hands the movie to the libraries when they open it with DirectShow's picture size (the sheet
  // is laid out for it); once per movie. True when they took it.
  bool SwitchToLibrary();

  DirectShowSource directShow_;
  LibavSource libav_;
  Engine engine_ = Engine::kNone;
  TextBuffer path_;
  bool directShowRead_ = false;
  bool switchTried_ = false;
};
