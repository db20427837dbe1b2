// Does a long folder run hold on to memory? Makes COUNT sheets one after another from the movies
// in FOLDER (cycling through them in name order) and prints the process's memory after every
// movie (scripts/bench-soak.sh).
// Usage: bench_soak.exe FOLDER COUNT MODE [--skip-ts]
//   --skip-ts leaves the MPEG transport streams (.ts) of the folder out: Wine's DirectShow cannot
//   open them, and now and then its GStreamer parser hangs in RenderFile on one.
//   MODE auto (the program's own choice of engine), directshow or libav: every movie as run
//   control makes one of a folder run: a fresh job (4 x 4 cells of 160 x 120 with the aspect
//   kept, BMP named after the movie into a temporary folder, quiet warnings), the capture worker
//   on its own thread, this thread taking its messages in place of the preview window, and the
//   sheet released once the movie is done. The sheet file is deleted after every movie.
//   MODE synthetic: the same with a frame source that reads no file, to weigh the worker, the
//   sheet, the saver and the message window without an engine.
//   MODE bare: DirectShow as the program drives it and no more: DirectShowSource on a thread per
//   movie opens it (the filter graph built and rendered), cues the first frame and lets go of
//   everything, without worker, sheet or window.
// One line per movie:
//   movie=N file=NAME engine=E done=0|1 seconds=S private_mb=P working_set_mb=W rss_mb=R
//     rss_anon_mb=A
// where E is "libav+ahead" for a movie whose moments the libraries read ahead.
// A movie that has not finished after a minute ends the run at once with the line
//   hung file=NAME seconds=60
// (the process terminates itself: exit status 3, or a crash that Wine reports on the way).
// done: the sheet was saved (bare: the movie opened). private_mb and
// working_set_mb are GetProcessMemoryInfo's private bytes and working set; Wine 8 takes them from
// the RssAnon and VmRSS of its Linux process. rss_mb and rss_anon_mb are those two read from
// /proc for the Linux process named by SOAK_UNIX_PID (the one Wine runs this program in), as a
// check, "-" without it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileFinder.h"
#include "base/TextBuffer.h"
#include "base/Thread.h"
#include "bench/Clock.h"
#include "bench/FolderFiles.h"
#include "bench/ProcessMemory.h"
#include "bench/SyntheticSource.h"
#include "bench/WorkerRun.h"
#include "capture/DirectShowSource.h"
#include "capture/LibavSource.h"
#include "capture/MovieJob.h"
#include "capture/MovieSource.h"
#include "imaging/DibImage.h"
#include "sheet/SheetLayout.h"

namespace {

constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kGridSide = 4;
constexpr int kMaxCount = 100000;
constexpr double kKibibytesPerMebibyte = 1024.0;
constexpr int kFrameBitCount = 32;
// Far longer than any of the small movies takes.
constexpr DWORD kMovieTimeoutMs = 60000;
const char kUsage[] =
    "usage: bench_soak.exe FOLDER COUNT auto|directshow|libav|synthetic|bare [--skip-ts]\n";
const char kUnixPidVariable[] = "SOAK_UNIX_PID";
const char kSkipTransportStreams[] = "--skip-ts";
const char kTransportStreamExtension[] = "ts";

enum class Mode { kAuto, kDirectShow, kLibav, kSynthetic, kBare };

struct ModeName {
  const char* name;
  Mode mode;
};
const ModeName kModeNames[] = {{"auto", Mode::kAuto},
                               {"directshow", Mode::kDirectShow},
                               {"libav", Mode::kLibav},
                               {"synthetic", Mode::kSynthetic},
                               {"bare", Mode::kBare}};

// VmRSS and RssAnon of the Linux process `unixPid`, in MB; false when they cannot be read. The path
// goes through Wine's Z: drive; /proc/self could name another process, as Wine's server opens
// files for its programs.
bool ReadUnixMemory(const char* unixPid, double& rssMb, double& anonMb) {
  char path[64];
  std::snprintf(path, sizeof(path), "Z:\\proc\\%s\\status", unixPid);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "r"), std::fclose);
  if (!file)
    return false;
  int found = 0;
  char line[256];
  while (std::fgets(line, sizeof(line), file.get())) {
    unsigned long kibibytes = 0;
    if (std::sscanf(line, "VmRSS: %lu", &kibibytes) == 1) {
      rssMb = kibibytes / kKibibytesPerMebibyte;
      ++found;
    } else if (std::sscanf(line, "RssAnon: %lu", &kibibytes) == 1) {
      anonMb = kibibytes / kKibibytesPerMebibyte;
      ++found;
    }
  }
  return found == 2;
}

void PrintMovieLine(int number,
                    const char* file,
                    const char* engine,
                    bool done,
                    double seconds,
                    const char* unixPid) {
  const ProcessMemory memory = MeasureProcessMemory();
  char unixFigures[64] = "rss_mb=- rss_anon_mb=-";
  double rssMb = 0;
  double anonMb = 0;
  if (unixPid && ReadUnixMemory(unixPid, rssMb, anonMb))
    std::snprintf(unixFigures, sizeof(unixFigures), "rss_mb=%.2f rss_anon_mb=%.2f", rssMb, anonMb);
  std::printf(
      "movie=%d file=%s engine=%s done=%d seconds=%.3f private_mb=%.2f working_set_mb=%.2f %s\n",
      number, file, engine, done ? 1 : 0, seconds, memory.privateMb, memory.workingSetMb,
      unixFigures);
  std::fflush(stdout);
}

// The files of `folder` (no subfolders), in name order as a folder run queues them, without the
// MPEG transport streams when `skipTransportStreams`.
std::vector<std::string> ListMovies(const char* folder, bool skipTransportStreams) {
  std::vector<std::string> names;
  for (const std::string& file : FolderFiles(folder)) {
    TextBuffer name;
    name.Assign(file.c_str());
    TextBuffer extension;
    name.GetExtension(extension);
    if (!skipTransportStreams || extension.CompareIgnoreCase(kTransportStreamExtension) != 0)
      names.push_back(file);
  }
  return names;
}

// Deletes every file the sheets left in `folder`.
void EmptyFolder(const char* folder) {
  TextBuffer pattern;
  pattern.Assign(folder);
  pattern.Append("\\*.*");
  std::vector<std::string> files;
  FileFinder finder;
  if (!finder.First(pattern.Chars()))
    return;
  TextBuffer name;
  do {
    if (!finder.IsDirectory()) {
      finder.GetName(name);
      files.push_back(std::string(folder) + "\\" + name.Chars());
    }
  } while (finder.Next());
  finder.Close();
  for (const std::string& file : files)
    DeleteFileA(file.c_str());
}

// A new folder in the temporary folder for this run's sheets.
int MakeOutputFolder(TextBuffer& folder) {
  folder.Reserve(MAX_PATH);
  const DWORD length = GetTempPathA(static_cast<DWORD>(folder.Size()), folder.Chars());
  if (length == 0 || length >= static_cast<DWORD>(folder.Size()))
    return 0;
  char name[64];
  std::snprintf(name, sizeof(name), "pindarel_soak_%lu", GetCurrentProcessId());
  folder.Append(name);
  return CreateDirectoryA(folder.Chars(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::unique_ptr<FrameSource> MakeSource(Mode mode) {
  switch (mode) {
    case Mode::kDirectShow:
      return std::make_unique<DirectShowSource>();
    case Mode::kLibav:
      return std::make_unique<LibavSource>();
    case Mode::kSynthetic:
      return std::make_unique<SyntheticSource>();
    default:
      return std::make_unique<MovieSource>();
  }
}

// Ends the run when a movie hangs (Wine's GStreamer parser has been seen to wait for ever in
// RenderFile): the hung thread still uses this movie's objects, so nothing may be freed.
[[noreturn]] void GiveUp(const std::string& name) {
  std::printf("hung file=%s seconds=%lu\n", name.c_str(), kMovieTimeoutMs / 1000);
  EndHungProcess();
}

// The fields a folder run with quiet errors, sheets named after the movie, gives the job.
void FillJob(MovieJob& job,
             const char* folder,
             const std::string& name,
             const char* outputFolder,
             int serialNumber) {
  job.naming.movieFolder.Assign(folder);
  job.moviePath.Assign(folder);
  job.moviePath.Append("\\");
  job.moviePath.Append(name.c_str());
  job.moviePath.GetFileNamePart(job.naming.movieName);
  job.layout.cellWidth = kCellWidth;
  job.layout.cellHeight = kCellHeight;
  job.layout.keepAspect = true;
  job.layout.columns = kGridSide;
  job.layout.rows = kGridSide;
  job.naming.outputFolder.Assign(outputFolder);
  job.naming.imageName.Assign("soak");
  job.naming.format = ImageFormat::kBmp;
  job.naming.folderRun = true;
  job.naming.serialNumber = serialNumber;
  // Nobody is there to click a warning away; a failure shows as done=0.
  job.quietWarnings = true;
}

// One movie through the capture worker. True when the worker finished (saved or not), with
// `saved` and the engine that read the movie.
bool RunWorkerMovie(Mode mode,
                    const char* folder,
                    const std::string& name,
                    const char* outputFolder,
                    int serialNumber,
                    bool& saved,
                    std::string& engine) {
  MovieJob job;
  FillJob(job, folder, name, outputFolder, serialNumber);
  std::unique_ptr<FrameSource> source = MakeSource(mode);
  engine = mode == Mode::kDirectShow  ? "directshow"
           : mode == Mode::kLibav     ? "libav"
           : mode == Mode::kSynthetic ? "synthetic"
                                      : "none";
  // The chooser has picked once the sheet exists and keeps its pick until the worker closes it.
  const std::function<void()> onSheetReady = [&] {
    if (mode == Mode::kAuto)
      engine = MovieSource::EngineName(static_cast<MovieSource&>(*source).ActiveEngine());
  };
  const WorkerRunResult run =
      RunWorkerOnce(job, *source, onSheetReady, kMovieTimeoutMs, "bench_soak");
  if (!run.finished)
    GiveUp(name);
  saved = run.saved;
  if (mode == Mode::kAuto && static_cast<MovieSource&>(*source).ReadAhead())
    engine += "+ahead";
  return true;
}

struct BareMovie {
  std::string path;
  bool opened = false;
};

// DirectShowSource alone: open, the first frame, close.
unsigned __stdcall BareMovieThread(void* argument) {
  BareMovie& movie = *static_cast<BareMovie*>(argument);
  DirectShowSource source;
  TextBuffer failure;
  movie.opened = source.Open(movie.path.c_str(), failure);
  if (movie.opened) {
    const SIZE frameSize = source.FrameSize();
    DibImage frame;
    LONGLONG earliest = 0;
    LONGLONG latest = 0;
    source.SeekableRange(earliest, latest);
    if (frame.Create(frameSize.cx, frameSize.cy, kFrameBitCount, nullptr))
      source.FrameAt(earliest, frame);
  }
  // On this thread, as the worker closes it.
  source.Close();
  return 0;
}

// One movie through DirectShowSource on a thread of its own. True when the thread ran.
bool RunBareMovie(const char* folder, const std::string& name, bool& opened) {
  BareMovie movie;
  movie.path = std::string(folder) + "\\" + name;
  Thread thread;
  if (!thread.Start(BareMovieThread, &movie)) {
    std::fprintf(stderr, "bench_soak: the movie's thread did not start\n");
    return false;
  }
  if (!thread.Wait(kMovieTimeoutMs))
    GiveUp(name);
  opened = movie.opened;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  LibavSource::QuietLibraries();
  const bool skipTransportStreams = argc == 5 && std::strcmp(argv[4], kSkipTransportStreams) == 0;
  if (argc != 4 && !skipTransportStreams) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* folder = argv[1];
  const int count = std::atoi(argv[2]);
  const ModeName* mode = nullptr;
  for (const ModeName& candidate : kModeNames) {
    if (std::strcmp(argv[3], candidate.name) == 0)
      mode = &candidate;
  }
  if (count < 1 || count > kMaxCount || !mode) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<std::string> movies = ListMovies(folder, skipTransportStreams);
  if (movies.empty()) {
    std::fprintf(stderr, "bench_soak: no files in %s\n", folder);
    return 1;
  }
  TextBuffer outputFolder;
  if (!MakeOutputFolder(outputFolder)) {
    std::fprintf(stderr, "bench_soak: no temporary folder\n");
    return 1;
  }
  const char* unixPid = std::getenv(kUnixPidVariable);
  PrintMovieLine(0, "-", "-", true, 0.0, unixPid);

  int failures = 0;
  int serialNumber = 0;
  for (int number = 1; number <= count; ++number) {
    const std::string& name = movies[static_cast<size_t>(number - 1) % movies.size()];
    bool done = false;
    std::string engine = mode->name;
    const LONGLONG start = ClockTicks();
    bool ran = false;
    switch (mode->mode) {
      case Mode::kBare:
        ran = RunBareMovie(folder, name, done);
        break;
      default:
        ran = RunWorkerMovie(mode->mode, folder, name, outputFolder.Chars(), serialNumber, done,
                             engine);
        break;
    }
    const double seconds = TicksToSeconds(ClockTicks() - start);
    if (!ran)
      return 1;
    EmptyFolder(outputFolder.Chars());
    // Run control counts on only for a saved sheet.
    if (done)
      ++serialNumber;
    else
      ++failures;
    PrintMovieLine(number, name.c_str(), engine.c_str(), done, seconds, unixPid);
  }
  RemoveDirectoryA(outputFolder.Chars());
  std::fprintf(stderr, "bench_soak: %d of %d movies not done\n", failures, count);
  return 0;
}
