#include "capture/DirectShowSource.h"

// VFW_E_UNSUPPORTED_STREAM
#include <vfwmsgs.h>

#include <cstdio>

#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "imaging/DibImage.h"

namespace {

const char kRenderFailed[] = "DirectShow error 0x%x";
// Room for the render failure text.
constexpr int kFailureRoom = 64;

// mingw's qedit.h declares the Sample Grabber's interfaces but not its class id.
const CLSID kSampleGrabberClsid = {0xC1F400A0,
                                   0x3F08,
                                   0x11D3,
                                   {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// Neither is its Null Renderer's.
const CLSID kNullRendererClsid = {0xC1F400A4,
                                  0x3F08,
                                  0x11D3,
                                  {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const wchar_t kGrabberName[] = L"SamGra";
const wchar_t kNullRendererName[] = L"Null";
// UTF-16 units RenderFile is given, terminator included.
constexpr int kWidePathUnits = 512;
// Longest wait for the graph to cue one frame.
constexpr DWORD kCueTimeoutMs = 3000;

// The filter's first pin facing `direction`, into `found`; VFW_E_NOT_FOUND when it has none.
HRESULT FindPin(IBaseFilter* filter, PIN_DIRECTION direction, ComPtr<IPin>& found) {
  ComPtr<IEnumPins> pins;
  const HRESULT listed = filter->EnumPins(pins.Put());
  if (listed != S_OK)
    return listed;
  while (pins->Next(1, found.Put(), nullptr) == S_OK) {
    PIN_DIRECTION facing;
    if (found->QueryDirection(&facing) == S_OK && facing == direction)
      return S_OK;
  }
  found.Reset();
  return VFW_E_NOT_FOUND;
}

// What the platform asks callers to free of a media type it filled in.
void FreeMediaTypeParts(AM_MEDIA_TYPE& type) {
  if (type.pbFormat) {
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
  }
  if (type.pUnk) {
    type.pUnk->Release();
    type.pUnk = nullptr;
  }
}

}  // namespace

DirectShowSource::~DirectShowSource() {
  Close();
}

bool DirectShowSource::Open(const char* path, TextBuffer& failure) {
  Close();
  if (!BuildGraph()) {
    failure_ = Failure::kSetUp;
    failure.Assign(ProgramText::Get(IDS_DIRECTSHOW_FAILED));
    return false;
  }
  const HRESULT rendered = RenderMovie(path);
  // A partial render (such as a movie whose sound cannot be played) is a failure as well.
  if (rendered != S_OK) {
    failure_ = Failure::kRender;
    DescribeRenderFailure(rendered, failure);
    return false;
  }
  if (mediaSeeking_->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME) != S_OK) {
    failure_ = Failure::kNoMediaTime;
    failure.Assign(ProgramText::Get(IDS_NO_MEDIA_TIME));
    return false;
  }
  // Keeps a copy of every sample that passes the grabber, for FrameAt.
  sampleGrabber_->SetBufferSamples(TRUE);
  if (!ReadConnectedVideo()) {
    failure_ = Failure::kNoVideo;
    failure.Assign(ProgramText::Get(IDS_NO_VIDEO));
    return false;
  }
  // Before the first cue: the video renderer would make a window and draw every cued frame.
  const HRESULT nullRendered = RenderToNullRenderer();
  if (nullRendered != S_OK) {
    failure_ = Failure::kRender;
    DescribeRenderFailure(nullRendered, failure);
    return false;
  }
  return true;
}

void DirectShowSource::Close() {
  grabberFilter_.Reset();
  sampleGrabber_.Reset();
  mediaSeeking_.Reset();
  mediaControl_.Reset();
  graphBuilder_.Reset();
  frameSize_ = {0, 0};
  frameTime_ = 0;
  haveSpan_ = false;
  failure_ = Failure::kNone;
  if (comInitialized_) {
    CoUninitialize();
    comInitialized_ = false;
  }
}

void DirectShowSource::DescribeRenderFailure(HRESULT result, TextBuffer& text) {
  if (result == VFW_E_UNSUPPORTED_STREAM) {
    text.Assign(ProgramText::Get(IDS_UNSUPPORTED_FORMAT));
    return;
  }
  text.Reserve(kFailureRoom);
  std::snprintf(text.Chars(), text.Size(), kRenderFailed, static_cast<unsigned>(result));
}

bool DirectShowSource::BuildGraph() {
  const HRESULT init = CoInitialize(nullptr);
  // S_FALSE (already initialised) counts as failure, but still has to be balanced.
  comInitialized_ = SUCCEEDED(init);
  if (init != S_OK)
    return false;
  if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                       reinterpret_cast<void**>(graphBuilder_.Put())) != S_OK)
    return false;
  if (graphBuilder_->QueryInterface(IID_IMediaControl, mediaControl_.PutVoid()) != S_OK ||
      graphBuilder_->QueryInterface(IID_IMediaSeeking, mediaSeeking_.PutVoid()) != S_OK)
    return false;
  if (CoCreateInstance(kSampleGrabberClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                       grabberFilter_.PutVoid()) != S_OK)
    return false;
  if (grabberFilter_->QueryInterface(IID_ISampleGrabber, sampleGrabber_.PutVoid()) != S_OK)
    return false;
  graphBuilder_->AddFilter(grabberFilter_.Get(), kGrabberName);

  // Only uncompressed 32-bit video: the graph puts a decoder and a converter in front.
  AM_MEDIA_TYPE wanted = {};
  wanted.majortype = MEDIATYPE_Video;
  wanted.subtype = MEDIASUBTYPE_RGB32;
  wanted.formattype = FORMAT_VideoInfo;
  return sampleGrabber_->SetMediaType(&wanted) == S_OK;
}

HRESULT DirectShowSource::RenderMovie(const char* path) {
  wchar_t widePath[kWidePathUnits];
  // A path cut short would name another file; refuse it instead.
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kWidePathUnits))
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  return graphBuilder_->RenderFile(widePath, nullptr);
}

bool DirectShowSource::ReadConnectedVideo() {
  AM_MEDIA_TYPE type = {};
  sampleGrabber_->GetConnectedMediaType(&type);
  // The frame size is read from the format block, so a video type without a complete
  // VIDEOINFOHEADER is as useless as no video at all.
  const bool video = IsEqualGUID(type.majortype, MEDIATYPE_Video) && type.pbFormat &&
                     type.cbFormat >= sizeof(VIDEOINFOHEADER);
  if (video) {
    const BITMAPINFOHEADER& header = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    frameSize_ = {header.biWidth, header.biHeight};
    frameTime_ = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
  }
  FreeMediaTypeParts(type);
  return video;
}

HRESULT DirectShowSource::RenderToNullRenderer() {
  ComPtr<IPin> grabberOut;
  HRESULT result = FindPin(grabberFilter_.Get(), PINDIR_OUTPUT, grabberOut);
  if (result != S_OK)
    return result;
  ComPtr<IPin> rendererIn;
  result = grabberOut->ConnectedTo(rendererIn.Put());
  if (result != S_OK)
    return result;
  PIN_INFO rendererPin = {};
  result = rendererIn->QueryPinInfo(&rendererPin);
  if (result != S_OK)
    return result;
  // Removing the filter breaks its connections.
  result = graphBuilder_->RemoveFilter(rendererPin.pFilter);
  rendererPin.pFilter->Release();
  if (result != S_OK)
    return result;
  ComPtr<IBaseFilter> nullRenderer;
  result = CoCreateInstance(kNullRendererClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            nullRenderer.PutVoid());
  if (result != S_OK)
    return result;
  result = graphBuilder_->AddFilter(nullRenderer.Get(), kNullRendererName);
  if (result != S_OK)
    return result;
  ComPtr<IPin> nullIn;
  result = FindPin(nullRenderer.Get(), PINDIR_INPUT, nullIn);
  if (result != S_OK)
    return result;
  // The grabber offers the very type it was connected with upstream.
  return graphBuilder_->ConnectDirect(grabberOut.Get(), nullIn.Get(), nullptr);
}

void DirectShowSource::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = latest = 0;
  if (!mediaSeeking_)
    return;
  mediaSeeking_->GetAvailable(&earliest, &latest);
  // Wine's GetAvailable answers S_OK with an empty range; the duration is what it means.
  if (latest <= earliest) {
    LONGLONG duration = 0;
    if (mediaSeeking_->GetDuration(&duration) == S_OK && duration > 0) {
      earliest = 0;
      latest = duration;
    }
  }
}

bool DirectShowSource::FrameAt(LONGLONG moment, DibImage& frame) {
  haveSpan_ = false;
  if (!mediaSeeking_ || !mediaControl_ || !sampleGrabber_ || !frame.Bits())
    return false;
  // The stop position stays where it is (the end of the movie): under Wine a stop equal to the
  // new position makes an empty segment, and the frame at the boundary is often dropped, so
  // the grabber keeps the previous cell's frame (MPEG program streams then deliver no frame at
  // all). The graph is never run, so where it would stop does not matter.
  LONGLONG current = moment;
  // A refused seek would leave the previous cell's frame in the grabber.
  if (FAILED(mediaSeeking_->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr,
                                         AM_SEEKING_NoPositioning)))
    return false;
  // Pause cues the frame and the grabber keeps a copy of it. StopWhenReady in place of Pause
  // and Stop left the previous cell's frame in the grabber now and then under Wine.
  mediaControl_->Pause();
  // Until the pause is complete the grabber may still hold the previous cell's frame: a cue
  // that did not finish in time is a failed read.
  OAFilterState state = State_Stopped;
  if (mediaControl_->GetState(kCueTimeoutMs, &state) != S_OK || state != State_Paused) {
    mediaControl_->Stop();
    return false;
  }
  // The frame image holds exactly one frame. The connected type's sample size is no bound:
  // Wine reports 1 for these types, which would let no frame through.
  long size = frame.Stride() * frame.Height();
  const HRESULT copied =
      sampleGrabber_->GetCurrentBuffer(&size, reinterpret_cast<long*>(frame.Bits()));
  mediaControl_->Stop();
  haveSpan_ = copied == S_OK;
  lastMoment_ = moment;
  return copied == S_OK;
}

bool DirectShowSource::LastFrameSpan(FrameSpan& span) const {
  return haveSpan_ && GridSpan(lastMoment_, frameTime_, span);
}

bool DirectShowSource::GridSpan(LONGLONG moment, LONGLONG frameTime, FrameSpan& span) {
  if (frameTime <= 0 || moment < 0)
    return false;
  span.start = moment / frameTime * frameTime;
  span.end = span.start + frameTime;
  return true;
}
