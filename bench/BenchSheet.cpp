// Times one whole contact sheet through the real capture path, to set beside ffmpeg making the
// same cells from the same moments (scripts/bench-sheet.sh).
// Usage: bench_sheet.exe MOVIE CELLS ENGINE [--moments]
//   ENGINE directshow, libav or auto (the program's own choice of engine): the capture worker on
//   its own thread fills a sheet of CELLS boxes of 320 x 180 (10 columns, or the squarest grid
//   when CELLS is no multiple of 10), each frame fitted with its aspect kept, no effect, and
//   saves it as BMP in the temporary folder; this thread pumps the worker's messages meanwhile.
//   ENGINE auto+extras: auto with time stamps, the header band and blank frames skipped.
//   ENGINE libav-raw: only the open and one FrameAt for every moment, on this thread: no
//   scaling, no sheet, no pause.
// It prints one line:
//   sheet engine=E used=E cells=N total=S per_cell=S pause=S open=S frame_at=S read=N peak_mb=M
//         movie=NAME
// (peak_mb: the largest working set the process has had, in MiB)
// and with libav-raw a second one, what the reading cost inside the libraries (the open's own
// reading included): seeks, those that landed after their moment, and frames decoded:
//   reads seeks=N late_seeks=N frames=N
// total runs from the start of the worker to its WM_JOB_FINISHED; pause is 0: the worker waits
// after every cell only until the preview has painted it, and this window answers at once;
// open and frame_at are the time spent inside the frame source, part of total. used is
// "libav+ahead" when the libraries read the moments ahead through two decoders.
// With --moments nothing is timed: it prints the moments of the cells in seconds, one a line.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/TextBuffer.h"
#include "bench/Clock.h"
#include "bench/ProcessMemory.h"
#include "bench/TimedSource.h"
#include "bench/WorkerRun.h"
#include "capture/DirectShowSource.h"
#include "capture/LibavSource.h"
#include "capture/MovieJob.h"
#include "capture/MovieSource.h"
#include "imaging/DibImage.h"
#include "sheet/SheetLayout.h"

namespace {

constexpr int kCellWidth = 320;
constexpr int kCellHeight = 180;
constexpr int kPreferredColumns = 10;
constexpr int kFrameBitCount = 32;
constexpr int kMaxCells = 10000;
const char kUsage[] =
    "usage: bench_sheet.exe MOVIE CELLS directshow|libav|auto|auto+extras|libav-raw "
    "[--moments]\n";

enum class Engine { kDirectShow, kLibav, kAuto, kLibavRaw };

struct EngineName {
  const char* name;
  Engine engine;
  bool extras;
};
const EngineName kEngineNames[] = {{"directshow", Engine::kDirectShow, false},
                                   {"libav", Engine::kLibav, false},
                                   {"auto", Engine::kAuto, false},
                                   {"auto+extras", Engine::kAuto, true},
                                   {"libav-raw", Engine::kLibavRaw, false}};

// The grid of the sheet: 10 columns when the cells fill whole rows of 10, else the divisor
// pair nearest a square (4 x 4 for 16).
void ChooseGrid(int cells, int& columns, int& rows) {
  columns = 1;
  if (cells % kPreferredColumns == 0) {
    columns = kPreferredColumns;
  } else {
    for (int divisor = 1; divisor * divisor <= cells; ++divisor) {
      if (cells % divisor == 0)
        columns = cells / divisor;
    }
  }
  rows = cells / columns;
}

SheetLayoutInput LayoutInput(int cells) {
  SheetLayoutInput input;
  input.cellWidth = kCellWidth;
  input.cellHeight = kCellHeight;
  input.keepAspect = true;
  ChooseGrid(cells, input.columns, input.rows);
  return input;
}

// The moments the worker samples for an open movie, worked out as it does.
std::vector<LONGLONG> CellMoments(FrameSource& source, int cells) {
  SheetLayoutInput layoutInput = LayoutInput(cells);
  const SIZE shownSize = source.ShownSize();
  layoutInput.frameWidth = shownSize.cx;
  layoutInput.frameHeight = shownSize.cy;
  const SheetLayout layout = ComputeSheetLayout(layoutInput);
  SamplingPlanInput planInput;
  source.SeekableRange(planInput.earliest, planInput.latest);
  planInput.cellCount = layout.rows * layout.columns;
  const SamplingPlan plan = ComputeSamplingPlan(planInput);
  std::vector<LONGLONG> moments;
  for (int cell = 0; cell < planInput.cellCount; ++cell)
    moments.push_back(plan.firstMoment + cell * plan.interval);
  return moments;
}

double MomentSeconds(LONGLONG moment) {
  return static_cast<double>(moment) / static_cast<double>(kMediaTimePerSecond);
}

void PrintResult(const char* engine,
                 const char* used,
                 int cells,
                 double total,
                 double pause,
                 const TimedSource& timed,
                 const char* movie) {
  std::printf(
      "sheet engine=%s used=%s cells=%d total=%.4f per_cell=%.5f pause=%.3f open=%.4f "
      "frame_at=%.4f read=%d peak_mb=%.1f movie=%s\n",
      engine, used, cells, total, total / cells, pause, timed.OpenSeconds(), timed.FrameSeconds(),
      timed.FramesRead(), MeasureProcessMemory().peakWorkingSetMb, movie);
  std::fflush(stdout);
}

int PrintMoments(FrameSource& source, const char* path, int cells) {
  TextBuffer failure;
  if (!source.Open(path, failure)) {
    std::fprintf(stderr, "bench_sheet: cannot open %s: %s\n", path, failure.Chars());
    return 1;
  }
  for (LONGLONG moment : CellMoments(source, cells))
    std::printf("%.7f\n", MomentSeconds(moment));
  source.Close();
  return 0;
}

// Open and FrameAt alone, on this thread.
int RunRaw(const char* path, int cells, const char* movieName) {
  LibavSource libav;
  TimedSource timed(libav);
  TextBuffer failure;
  const LONGLONG start = ClockTicks();
  if (!timed.Open(path, failure)) {
    std::fprintf(stderr, "bench_sheet: cannot open %s: %s\n", path, failure.Chars());
    return 1;
  }
  const std::vector<LONGLONG> moments = CellMoments(timed, cells);
  const SIZE frameSize = timed.FrameSize();
  DibImage frame;
  if (!frame.Create(frameSize.cx, frameSize.cy, kFrameBitCount, nullptr)) {
    std::fprintf(stderr, "bench_sheet: no frame image of %ldx%ld\n", frameSize.cx, frameSize.cy);
    return 1;
  }
  for (LONGLONG moment : moments)
    timed.FrameAt(moment, frame);
  const LibavSource::ReadCounts counts = libav.Counts();
  timed.Close();
  const double total = TicksToSeconds(ClockTicks() - start);
  PrintResult("libav-raw", "libav", cells, total, 0.0, timed, movieName);
  std::printf("reads seeks=%d late_seeks=%d frames=%d\n", counts.seeks, counts.lateSeeks,
              counts.frames);
  return timed.FramesRead() == cells ? 0 : 1;
}

void FillJob(MovieJob& job, const char* path, int cells, const char* outputFolder) {
  job.moviePath.Assign(path);
  job.naming.movieFolder.Assign(path);
  job.naming.movieFolder.CutToFolder();
  job.moviePath.GetFileNamePart(job.naming.movieName);
  job.layout = LayoutInput(cells);
  job.naming.outputFolder.Assign(outputFolder);
  char name[64];
  std::snprintf(name, sizeof(name), "bench_sheet_%lu", GetCurrentProcessId());
  job.naming.imageName.Assign(name);
  job.naming.format = ImageFormat::kBmp;
  // A warning box would wait for a click no one gives; a failure shows in the result instead.
  job.quietWarnings = true;
}

// The temporary folder without its closing backslash (the sheet's path adds one).
int TemporaryFolder(TextBuffer& folder) {
  folder.Reserve(MAX_PATH);
  const DWORD length = GetTempPathA(static_cast<DWORD>(folder.Size()), folder.Chars());
  if (length == 0 || length >= static_cast<DWORD>(folder.Size()))
    return 0;
  if (length > 1 && folder.Chars()[length - 1] == '\\')
    folder.SetChar(static_cast<int>(length) - 1, '\0');
  return 1;
}

// The capture worker on its own thread, as a run of the program starts it.
int RunWorker(Engine engine,
              bool extras,
              const char* engineName,
              const char* path,
              int cells,
              const char* movieName) {
  DirectShowSource directShow;
  LibavSource libav;
  MovieSource chooser;
  FrameSource* source = &chooser;
  const char* used = engineName;
  if (engine == Engine::kDirectShow)
    source = &directShow;
  else if (engine == Engine::kLibav)
    source = &libav;
  TimedSource timed(*source);

  TextBuffer folder;
  if (!TemporaryFolder(folder)) {
    std::fprintf(stderr, "bench_sheet: no temporary folder\n");
    return 1;
  }
  MovieJob job;
  FillJob(job, path, cells, folder.Chars());
  job.stampTimes = job.headerBand = job.skipBlank = extras;
  // The chooser has picked once the sheet exists, and keeps its pick until the worker closes it.
  const std::function<void()> onSheetReady = [&] {
    if (engine == Engine::kAuto)
      used = MovieSource::EngineName(chooser.ActiveEngine());
  };
  const LONGLONG start = ClockTicks();
  const WorkerRunResult run = RunWorkerOnce(job, timed, onSheetReady, 0, "bench_sheet");
  const double total = TicksToSeconds(ClockTicks() - start);

  TextBuffer sheetPath;
  sheetPath.Assign(folder.Chars());
  sheetPath.Append("\\");
  sheetPath.Append(job.naming.imageName.Chars());
  sheetPath.Append(".bmp");
  DeleteFileA(sheetPath.Chars());
  if (!run.finished || !run.saved) {
    std::fprintf(stderr, "bench_sheet: no sheet was saved for %s (%d of %d frames read)\n", path,
                 timed.FramesRead(), cells);
    return 1;
  }
  // Moments read ahead through two decoders show as "libav+ahead".
  std::string usedName = used;
  if (engine == Engine::kAuto && chooser.ReadAhead())
    usedName += "+ahead";
  PrintResult(engineName, usedName.c_str(), cells, total, 0.0, timed, movieName);
  return timed.FramesRead() == cells ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  LibavSource::QuietLibraries();
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--moments") != 0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* path = argv[1];
  const int cells = std::atoi(argv[2]);
  const EngineName* engine = nullptr;
  for (const EngineName& candidate : kEngineNames) {
    if (std::strcmp(argv[3], candidate.name) == 0)
      engine = &candidate;
  }
  if (cells < 1 || cells > kMaxCells || !engine) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TextBuffer moviePath;
  moviePath.Assign(path);
  TextBuffer movieName;
  moviePath.GetFileNamePart(movieName);

  if (argc == 5) {
    DirectShowSource directShow;
    LibavSource libav;
    MovieSource chooser;
    FrameSource* source = &chooser;
    if (engine->engine == Engine::kDirectShow)
      source = &directShow;
    else if (engine->engine == Engine::kLibav || engine->engine == Engine::kLibavRaw)
      source = &libav;
    return PrintMoments(*source, path, cells);
  }
  if (engine->engine == Engine::kLibavRaw)
    return RunRaw(path, cells, movieName.Chars());
  return RunWorker(engine->engine, engine->extras, engine->name, path, cells, movieName.Chars());
}
