#pragma once
#include <windows.h>

struct IBaseFilter;
struct IGraphBuilder;
struct IMediaControl;
struct IMediaSeeking;
struct ISampleGrabber;
struct IVideoWindow;

// The DirectShow objects of one movie, all living on the worker thread: a filter graph with a
// Sample Grabber that takes uncompressed 32-bit RGB frames. OpenMediaGraph fills it,
// CloseMediaGraph (also run by the destructor) empties it; copies are not allowed.
class MediaGraph {
 public:
  MediaGraph() = default;
  ~MediaGraph();
  MediaGraph(const MediaGraph&) = delete;
  MediaGraph& operator=(const MediaGraph&) = delete;

  // RenderFile's result for the movie at `path` (code page 932); ERROR_FILENAME_EXCED_RANGE
  // (0x800700ce) when the path does not fit the 512 UTF-16 units the call is given.
  HRESULT RenderMovie(const char* path);
  // The graph renders video, but no window may ever appear.
  void HideVideoWindow();
  // SetTimeFormat(TIME_FORMAT_MEDIA_TIME); 1 when it returned S_OK.
  int UseMediaTime();
  // Keeps a copy of every sample that passes the grabber, for GrabFrameAt.
  void BufferSamples();
  // Frame size of the type the grabber was connected with; 1 when that type is video with a
  // VIDEOINFOHEADER, else 0 (for example when nothing was connected to the grabber).
  int ConnectedVideo(int& frameWidth, int& frameHeight);
  // The seekable range in 100-ns units.
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest);
  // Cues the frame at `moment` and copies it (bottom-up 32-bit rows) into `target`, which holds
  // `capacity` bytes. GetCurrentBuffer's result: S_OK only when a frame was copied.
  HRESULT GrabFrameAt(LONGLONG moment, BYTE* target, long capacity);

  IGraphBuilder* graphBuilder = nullptr;
  IMediaControl* mediaControl = nullptr;
  IMediaSeeking* mediaSeeking = nullptr;
  IVideoWindow* videoWindow = nullptr;
  IBaseFilter* grabberFilter = nullptr;
  ISampleGrabber* sampleGrabber = nullptr;
  // Whether this thread's CoInitialize needs its CoUninitialize.
  bool comInitialized = false;
};

// Initialises COM on the calling thread and builds the graph with the grabber in it. 1 when
// every step succeeded; what was obtained before a failing step stays held until
// CloseMediaGraph.
int OpenMediaGraph(MediaGraph& graph);
// Releases whatever is held and uninitialises COM; safe after a partial open and safe twice.
void CloseMediaGraph(MediaGraph& graph);
