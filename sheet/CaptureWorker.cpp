#include "sheet/CaptureWorker.h"

#include <windows.h>
// VFW_E_UNSUPPORTED_STREAM
#include <vfwmsgs.h>

#include <cstdio>
#include <cstring>

#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "app/text/TextBuffer.h"
#include "imaging/DibImage.h"
#include "resources/resource.h"
#include "sheet/MediaGraph.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunState.h"
#include "sheet/SheetLayout.h"
#include "sheet/SheetLock.h"
#include "sheet/SheetSaver.h"
#include "sheet/WorkerWarning.h"

namespace {

// "DirectShow初期化中..."
const char kStartingTitle[] = "DirectShow\x8F\x89\x8A\xFA\x89\xBB\x92\x86...";
// "出力中...[%dx%d] %s"
const char kFillingTitle[] = "\x8F\x6F\x97\xCD\x92\x86...[%dx%d] %s";
// "出力完了 [%dx%d] %s"
const char kSavedTitle[] = "\x8F\x6F\x97\xCD\x8A\xAE\x97\xB9 [%dx%d] %s";

// "DirectShowの初期化に失敗"
const char kOpenFailed[] = "DirectShow\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73";
// "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです"
const char kUnsupportedFormat[] =
    "\xBB\xCE\xDF\xB0\xC4\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\xCC\xAB\xB0\xCF\xAF\xC4"
    "\x82\xC5\x82\xB7";
const char kRenderFailed[] = "DirectShow error 0x%x";
// "時間単位でのｼｰｸができません"
const char kNoMediaTime[] =
    "\x8E\x9E\x8A\xD4\x92\x50\x88\xCA\x82\xC5\x82\xCC\xBC\xB0\xB8\x82\xAA\x82\xC5\x82\xAB\x82\xDC"
    "\x82\xB9\x82\xF1";
// "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません"
const char kNoVideo[] =
    "\xCB\xDE\xC3\xDE\xB5\xC3\xDE\xB0\xC0\x82\xAA\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1";
const char kCreateDibFailed[] = "error CreateDIB";

const char kPathSeparator[] = "\\";
constexpr int kPathCapacity = 511;
constexpr int kNameCapacity = 255;
// Room for the fixed part of a title or message besides the movie name.
constexpr int kFormatRoom = 64;

constexpr int kFrameBitCount = 32;
constexpr int kSheetBitCount = 24;
constexpr int kFrameBytesPerPixel = 4;
// Time the preview gets to repaint after every cell.
constexpr DWORD kCellPauseMs = 50;

// Effects by their index in the main dialog's combo box; 0 and anything unknown is none.
enum EffectIndex { kGrayscale = 1, kSepia = 2, kSharpen = 3, kBlur = 4, kContrast = 5 };
constexpr int kSharpenDivisor = 6;
constexpr int kBlurDivisor = 5;
constexpr int kContrastCut = 16;

// The movie of this worker: field 1000 itself, or in a folder run the queue entry in that folder.
void ReadMoviePath(TextBuffer& path) {
  TheMainDialog.GetWholeItemText(IDC_MAIN_INPUT_PATH, path);
  if (FolderRun) {
    TextBuffer entry;
    BatchQueue.GetText(QueueIndex, entry);
    path.Append(kPathSeparator);
    path.Append(entry.Chars());
  }
}

void SetTitle(TextBuffer& text, const char* format, const SheetLayout& layout, const char* name) {
  text.Reserve(static_cast<int>(std::strlen(name)) + kFormatRoom);
  std::snprintf(text.Chars(), text.Size(), format, layout.sheetWidth, layout.sheetHeight, name);
  ThePreviewWindow.SetText(text.Chars());
}

void ApplyEffect(DibImage& cell, int effect) {
  switch (effect) {
    case kGrayscale:
      cell.ToGrayscale();
      break;
    case kSepia:
      cell.ToSepia();
      break;
    case kSharpen:
      cell.Convolve3x3(SharpenKernel, kSharpenDivisor);
      break;
    case kBlur:
      cell.Convolve3x3(BlurKernel, kBlurDivisor);
      break;
    case kContrast:
      cell.StretchContrast(kContrastCut);
      break;
    default:
      break;
  }
}

// A new black sheet in SheetImage, kept apart from a paint of the old one.
int CreateBlackSheet(const SheetLayout& layout) {
  SheetImageLock lock;
  if (!SheetImage.Create(layout.sheetWidth, layout.sheetHeight, kSheetBitCount, nullptr))
    return 0;
  std::memset(SheetImage.Bits(), 0,
              static_cast<size_t>(SheetImage.Height()) * static_cast<size_t>(SheetImage.Stride()));
  return 1;
}

SheetLayout ReadSheetLayout(int frameWidth, int frameHeight) {
  SheetLayoutInput input;
  input.cellWidth = static_cast<int>(TheMainDialog.GetItemInt(IDC_MAIN_WIDTH, FALSE));
  input.cellHeight = static_cast<int>(TheMainDialog.GetItemInt(IDC_MAIN_HEIGHT, FALSE));
  input.sizeInPercent = TheMainDialog.IsButtonChecked(IDC_MAIN_SIZE_PERCENT) != 0;
  input.keepAspect = TheMainDialog.IsButtonChecked(IDC_MAIN_KEEP_ASPECT) != 0;
  input.columns = static_cast<int>(TheMainDialog.GetItemInt(IDC_MAIN_COLUMNS, FALSE));
  input.rows = static_cast<int>(TheMainDialog.GetItemInt(IDC_MAIN_ROWS, FALSE));
  input.frameWidth = frameWidth;
  input.frameHeight = frameHeight;
  return ComputeSheetLayout(input);
}

SamplingPlan ReadSamplingPlan(MediaGraph& graph, const SheetLayout& layout) {
  SamplingPlanInput input;
  graph.SeekableRange(input.earliest, input.latest);
  input.useTimeWindow = TheMainDialog.IsButtonChecked(IDC_MAIN_TIME_ENABLE) != 0;
  input.timeStart = AppSettings.TimeStart;
  input.timeEnd = AppSettings.TimeEnd;
  input.cellCount = layout.rows * layout.columns;
  return ComputeSamplingPlan(input);
}

// Every cell of the sheet, row by row. 0 when a stop request ended the filling early.
int FillSheet(MediaGraph& graph,
              const SheetLayout& layout,
              const SamplingPlan& plan,
              DibImage& frame,
              int effect) {
  // The frame image holds exactly one frame. The connected type's sample size is no bound:
  // Wine reports 1 for these types, which would let no frame through.
  const long capacity = frame.Stride() * frame.Height();
  DibImage cell;
  LONGLONG moment = plan.firstMoment;
  for (int row = 0; row < layout.rows; ++row) {
    ThePreviewWindow.ScrollToRow(row * layout.boxHeight);
    for (int column = 0; column < layout.columns; ++column) {
      if (StopRequest.load(std::memory_order_relaxed) != kRunGoesOn)
        return 0;
      // A frame that cannot be read leaves its cell black; the next cell goes on as usual.
      if (graph.GrabFrameAt(moment, frame.Bits(), capacity) == S_OK) {
        // Emptied first: a scaling that fails leaves no earlier cell behind to paste again.
        cell.Release();
        frame.ResampleTo(cell, layout.drawnWidth, layout.drawnHeight);
        if (cell.Bitmap()) {
          ApplyEffect(cell, effect);
          SheetImage.Paste(column * layout.boxWidth + layout.offsetX,
                           row * layout.boxHeight + layout.offsetY, cell, 0, 0, layout.drawnWidth,
                           layout.drawnHeight);
        }
      }
      ThePreviewWindow.InvalidateAll();
      Sleep(kCellPauseMs);
      moment += plan.interval;
    }
  }
  return 1;
}

// Everything between an open graph and the save. 1 when the sheet was saved; every failure has
// been reported when it returns 0.
int MakeSheet(MediaGraph& graph) {
  TextBuffer path(kPathCapacity);
  TextBuffer name(kNameCapacity);
  ReadMoviePath(path);
  path.GetFileNamePart(name);

  const HRESULT rendered = graph.RenderMovie(path.Chars());
  // A partial render (such as a movie whose sound cannot be played) is a failure as well.
  if (rendered != S_OK) {
    DescribeRenderFailure(rendered, path);
    WorkerWarning(path.Chars());
    return 0;
  }
  graph.HideVideoWindow();
  if (!graph.UseMediaTime()) {
    WorkerWarning(kNoMediaTime);
    return 0;
  }
  graph.BufferSamples();
  int frameWidth = 0;
  int frameHeight = 0;
  if (!graph.ConnectedVideo(frameWidth, frameHeight)) {
    WorkerWarning(kNoVideo);
    return 0;
  }
  DibImage frame;
  if (!frame.Create(frameWidth, frameHeight, kFrameBitCount, nullptr)) {
    WorkerWarning(kCreateDibFailed);
    return 0;
  }

  const SheetLayout layout = ReadSheetLayout(frameWidth, frameHeight);
  if (!CreateBlackSheet(layout)) {
    WorkerWarning(kCreateDibFailed);
    return 0;
  }
  ThePreviewWindow.UpdateScrollRanges();
  SetTitle(path, kFillingTitle, layout, name.Chars());
  ThePreviewWindow.Invalidate(nullptr, TRUE);

  const SamplingPlan plan = ReadSamplingPlan(graph, layout);
  const int effect =
      static_cast<int>(TheMainDialog.SendItemMessage(IDC_MAIN_EFFECT, CB_GETCURSEL, 0, 0));
  if (!FillSheet(graph, layout, plan, frame, effect))
    return 0;

  if (!SaveSheet(TheMainDialog, ThePreviewWindow.hwnd))
    return 0;
  SetTitle(path, kSavedTitle, layout, name.Chars());
  return 1;
}

}  // namespace

void DescribeRenderFailure(HRESULT result, TextBuffer& text) {
  if (result == VFW_E_UNSUPPORTED_STREAM) {
    text.Assign(kUnsupportedFormat);
    return;
  }
  text.Reserve(kFormatRoom);
  std::snprintf(text.Chars(), text.Size(), kRenderFailed, static_cast<unsigned>(result));
}

void __cdecl CaptureWorker(void*) {
  ThePreviewWindow.SetText(kStartingTitle);
  MediaGraph graph;
  int saved = 0;
  if (OpenMediaGraph(graph))
    saved = MakeSheet(graph);
  else
    WorkerWarning(kOpenFailed);
  CloseMediaGraph(graph);
  ThePreviewWindow.Post(WM_JOB_FINISHED, saved, 0);
}
