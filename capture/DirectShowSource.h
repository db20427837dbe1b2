#pragma once
#include <dshow.h>
#include <qedit.h>
#include <windows.h>

#include "base/ComPtr.h"
#include "capture/FrameSource.h"

// Frames through a DirectShow filter graph with a Sample Grabber that takes uncompressed
// 32-bit RGB video and hands it to the Null Renderer. All its objects live on the thread that
// opened it.
class DirectShowSource : public FrameSource {
 public:
  // What stopped the last Open.
  enum class Failure { kNone, kSetUp, kRender, kNoMediaTime, kNoVideo };

  DirectShowSource() = default;
  ~DirectShowSource() override;

  bool Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override { return frameSize_; }
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  // The grabber gives no time with its picture: the span is the frame period's step that holds
  // the moment, exact for a movie of one frame rate whose first frame starts at 0.
  bool LastFrameSpan(FrameSpan& span) const override;
  // Every frame is a seek and a cue of the graph.
  bool ReadsOnCheaply() const override { return false; }

  // The frame period the stream declares (100 ns); 0 when it declares none.
  LONGLONG FrameTime() const { return frameTime_; }
  // The span of the frame at `moment` in a movie of `frameTime` per frame; false without one.
  static bool GridSpan(LONGLONG moment, LONGLONG frameTime, FrameSpan& span);
  void Close() override;

  // The message for a RenderFile result other than S_OK: "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです" for
  // VFW_E_UNSUPPORTED_STREAM, else "DirectShow error 0x%x" with the code.
  static void DescribeRenderFailure(HRESULT result, TextBuffer& text);
  Failure LastFailure() const { return failure_; }

 private:
  // COM on this thread and the graph with the grabber in it. True when every step succeeded.
  bool BuildGraph();
  // RenderFile's result for the movie; ERROR_FILENAME_EXCED_RANGE (0x800700ce) when the path
  // does not fit the 512 UTF-16 units the call is given.
  HRESULT RenderMovie(const char* path);
  // Reads the frame size of the type the grabber was connected with; true when that type is
  // video with a complete VIDEOINFOHEADER.
  bool ReadConnectedVideo();
  // Puts the Null Renderer after the grabber in place of the video renderer RenderFile chose.
  HRESULT RenderToNullRenderer();

  ComPtr<IGraphBuilder> graphBuilder_;
  ComPtr<IMediaControl> mediaControl_;
  ComPtr<IMediaSeeking> mediaSeeking_;
  ComPtr<IBaseFilter> grabberFilter_;
  ComPtr<ISampleGrabber> sampleGrabber_;
  SIZE frameSize_ = {0, 0};
  LONGLONG frameTime_ = 0;
  LONGLONG lastMoment_ = 0;
  bool haveSpan_ = false;
  Failure failure_ = Failure::kNone;
  // Whether this thread's CoInitialize needs its CoUninitialize.
  bool comInitialized_ = false;
};
