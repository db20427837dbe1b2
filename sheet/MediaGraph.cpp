#include "sheet/MediaGraph.h"

#include <dshow.h>
#include <qedit.h>

namespace {

// mingw's qedit.h declares the Sample Grabber's interfaces but not its class id.
const CLSID kSampleGrabberClsid = {0xC1F400A0,
                                   0x3F08,
                                   0x11D3,
                                   {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const wchar_t kGrabberName[] = L"SamGra";
// UTF-16 units RenderFile is given, terminator included.
constexpr int kWidePathUnits = 512;
// Longest wait for the graph to cue one frame.
constexpr DWORD kCueTimeoutMs = 3000;

template <typename T>
void ReleaseRef(T*& reference) {
  if (reference) {
    reference->Release();
    reference = nullptr;
  }
}

// What the platform asks callers to free of a media type it filled in.
void FreeMediaTypeParts(AM_MEDIA_TYPE& type) {
  if (type.pbFormat) {
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
  }
  ReleaseRef(type.pUnk);
}

}  // namespace

MediaGraph::~MediaGraph() {
  CloseMediaGraph(*this);
}

int OpenMediaGraph(MediaGraph& graph) {
  const HRESULT init = CoInitialize(nullptr);
  // S_FALSE (already initialised) counts as failure, but still has to be balanced.
  graph.comInitialized = SUCCEEDED(init);
  if (init != S_OK)
    return 0;
  if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                       reinterpret_cast<void**>(&graph.graphBuilder)) != S_OK)
    return 0;
  if (graph.graphBuilder->QueryInterface(IID_IMediaControl,
                                         reinterpret_cast<void**>(&graph.mediaControl)) != S_OK)
    return 0;
  if (graph.graphBuilder->QueryInterface(IID_IMediaSeeking,
                                         reinterpret_cast<void**>(&graph.mediaSeeking)) != S_OK)
    return 0;
  if (graph.graphBuilder->QueryInterface(IID_IVideoWindow,
                                         reinterpret_cast<void**>(&graph.videoWindow)) != S_OK)
    return 0;
  if (CoCreateInstance(kSampleGrabberClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                       reinterpret_cast<void**>(&graph.grabberFilter)) != S_OK)
    return 0;
  if (graph.grabberFilter->QueryInterface(IID_ISampleGrabber,
                                          reinterpret_cast<void**>(&graph.sampleGrabber)) != S_OK)
    return 0;
  graph.graphBuilder->AddFilter(graph.grabberFilter, kGrabberName);

  // Only uncompressed 32-bit video: the graph puts a decoder and a converter in front.
  AM_MEDIA_TYPE wanted = {};
  wanted.majortype = MEDIATYPE_Video;
  wanted.subtype = MEDIASUBTYPE_RGB32;
  wanted.formattype = FORMAT_VideoInfo;
  return graph.sampleGrabber->SetMediaType(&wanted) == S_OK;
}

void CloseMediaGraph(MediaGraph& graph) {
  ReleaseRef(graph.grabberFilter);
  ReleaseRef(graph.sampleGrabber);
  ReleaseRef(graph.videoWindow);
  ReleaseRef(graph.mediaSeeking);
  ReleaseRef(graph.mediaControl);
  ReleaseRef(graph.graphBuilder);
  if (graph.comInitialized) {
    CoUninitialize();
    graph.comInitialized = false;
  }
}

HRESULT MediaGraph::RenderMovie(const char* path) {
  wchar_t widePath[kWidePathUnits];
  // A path cut short would name another file; refuse it instead.
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kWidePathUnits))
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  return graphBuilder->RenderFile(widePath, nullptr);
}

void MediaGraph::HideVideoWindow() {
  videoWindow->put_AutoShow(OAFALSE);
  videoWindow->put_Visible(OAFALSE);
}

int MediaGraph::UseMediaTime() {
  return mediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME) == S_OK;
}

void MediaGraph::BufferSamples() {
  sampleGrabber->SetBufferSamples(TRUE);
}

int MediaGraph::ConnectedVideo(int& frameWidth, int& frameHeight) {
  AM_MEDIA_TYPE type = {};
  sampleGrabber->GetConnectedMediaType(&type);
  // The frame size is read from the format block, so a video type without a complete
  // VIDEOINFOHEADER is as useless as no video at all.
  const int video = IsEqualGUID(type.majortype, MEDIATYPE_Video) && type.pbFormat &&
                    type.cbFormat >= sizeof(VIDEOINFOHEADER);
  if (video) {
    const BITMAPINFOHEADER& header = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    frameWidth = header.biWidth;
    frameHeight = header.biHeight;
  }
  FreeMediaTypeParts(type);
  return video;
}

void MediaGraph::SeekableRange(LONGLONG& earliest, LONGLONG& latest) {
  earliest = latest = 0;
  mediaSeeking->GetAvailable(&earliest, &latest);
  // Wine's GetAvailable answers S_OK with an empty range; the duration is what it means.
  if (latest <= earliest) {
    LONGLONG duration = 0;
    if (mediaSeeking->GetDuration(&duration) == S_OK && duration > 0) {
      earliest = 0;
      latest = duration;
    }
  }
}

HRESULT MediaGraph::GrabFrameAt(LONGLONG moment, BYTE* target, long capacity) {
  // The stop position stays where it is (the end of the movie): under Wine a stop equal to the
  // new position makes an empty segment, and the frame at the boundary is often dropped, so
  // the grabber keeps the previous cell's frame (MPEG program streams then deliver no frame at
  // all). The graph is never run, so where it would stop does not matter.
  LONGLONG current = moment;
  mediaSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr,
                             AM_SEEKING_NoPositioning);
  // Pause cues the frame and the grabber keeps a copy of it. StopWhenReady in place of Pause
  // and Stop left the previous cell's frame in the grabber now and then under Wine.
  mediaControl->Pause();
  OAFilterState state;
  mediaControl->GetState(kCueTimeoutMs, &state);
  long size = capacity;
  const HRESULT copied = sampleGrabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(target));
  mediaControl->Stop();
  return copied;
}
