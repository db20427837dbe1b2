// Do damaged movies crash, hang or fool the program? Makes mutated copies of ordinary movies and
// puts each through the real capture worker and MovieSource, as a folder run would
// (scripts/fuzz.sh).
// Usage:
//   bench_fuzz.exe run ORIGINALS WORK SEED FIRST COUNT LIMIT_SECONDS
//     Movies FIRST to FIRST+COUNT-1: movie N is a copy of the files in ORIGINALS (in name order)
//     taken in turn, mutated as SEED and N decide, written to WORK and made into a 4 x 4 sheet
//     of 160 x 120 cells (quiet warnings, BMP); the copy and the sheet are deleted after it.
//     Before each movie one line
//       start movie=N original=NAME mutation=WHAT
//     and after it
//       movie=N original=NAME mutation=WHAT engine=E saved=0|1 frames=K seconds=S
//         stuck_threads=T private_mb=P
//     where E is the engine MovieSource chose once the sheet existed ("none": it did not open),
//     K the frames the sheet was made of and T the DirectShow threads given up on so far in this
//     process. A movie whose worker has not finished after LIMIT_SECONDS ends the process with
//       hung movie=N original=NAME mutation=WHAT seconds=LIMIT
//     (exit status 3; the worker still uses the movie's objects). A crash ends it with no line
//     after the movie's start line.
//   bench_fuzz.exe make ORIGINALS SEED N FILE
//     Writes movie N's mutated copy to FILE, to look at or to try again.
// Mutations: bytes flipped (1 to 32 of them), the file cut short, a range zeroed, or all three
// and a range of random bytes; the same SEED and N always give the same bytes.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/Clock.h"
#include "bench/FolderFiles.h"
#include "bench/ProcessMemory.h"
#include "bench/TimedSource.h"
#include "bench/WorkerRun.h"
#include "capture/BoundedDirectShowSource.h"
#include "capture/MovieJob.h"
#include "capture/MovieSource.h"

namespace {

constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kGridSide = 4;
constexpr DWORD kMillisecondsPerSecond = 1000;
constexpr size_t kMaxFlips = 32;
constexpr size_t kMaxZeroed = 8192;
constexpr size_t kMaxScribbled = 1024;
const char kUsage[] =
    "usage: bench_fuzz.exe run ORIGINALS WORK SEED FIRST COUNT LIMIT_SECONDS\n"
    "       bench_fuzz.exe make ORIGINALS SEED N FILE\n";

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return bytes;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A number below `bound`; 0 when it is 0.
size_t Below(std::mt19937_64& random, size_t bound) {
  return bound ? static_cast<size_t>(random() % bound) : 0;
}

void FlipBytes(std::mt19937_64& random, std::string& bytes, std::string& what) {
  const size_t flips = 1 + Below(random, kMaxFlips);
  for (size_t i = 0; i < flips; ++i)
    bytes[Below(random, bytes.size())] ^= static_cast<char>(1 + Below(random, 255));
  what += "flip" + std::to_string(flips) + ";";
}

void CutShort(std::mt19937_64& random, std::string& bytes, std::string& what) {
  const size_t keep = Below(random, bytes.size());
  bytes.resize(keep);
  what += "cut@" + std::to_string(keep) + ";";
}

void ZeroRange(std::mt19937_64& random, std::string& bytes, std::string& what) {
  const size_t at = Below(random, bytes.size());
  const size_t count = std::min(1 + Below(random, kMaxZeroed), bytes.size() - at);
  std::fill(bytes.begin() + at, bytes.begin() + at + count, '\0');
  what += "zero@" + std::to_string(at) + "+" + std::to_string(count) + ";";
}

void ScribbleRange(std::mt19937_64& random, std::string& bytes, std::string& what) {
  const size_t at = Below(random, bytes.size());
  const size_t count = std::min(1 + Below(random, kMaxScribbled), bytes.size() - at);
  for (size_t i = at; i < at + count; ++i)
    bytes[i] = static_cast<char>(random());
  what += "scribble@" + std::to_string(at) + "+" + std::to_string(count) + ";";
}

// Movie `number`'s copy of `original`; `what` says what was done to it.
std::string Mutate(const std::string& original, uint64_t seed, int number, std::string& what) {
  // mt19937_64 gives the same numbers everywhere; the standard's distributions need not.
  std::mt19937_64 random(seed * 1000003u + static_cast<uint64_t>(number));
  std::string bytes = original;
  what.clear();
  if (bytes.empty())
    return bytes;
  switch (Below(random, 4)) {
    case 0:
      FlipBytes(random, bytes, what);
      break;
    case 1:
      CutShort(random, bytes, what);
      break;
    case 2:
      ZeroRange(random, bytes, what);
      break;
    default:
      FlipBytes(random, bytes, what);
      ZeroRange(random, bytes, what);
      ScribbleRange(random, bytes, what);
      CutShort(random, bytes, what);
      break;
  }
  what.pop_back();
  return bytes;
}

void FillJob(MovieJob& job, const std::string& folder, const std::string& name) {
  job.naming.movieFolder.Assign(folder.c_str());
  job.moviePath.Assign((folder + "\\" + name).c_str());
  job.moviePath.GetFileNamePart(job.naming.movieName);
  job.layout.cellWidth = kCellWidth;
  job.layout.cellHeight = kCellHeight;
  job.layout.keepAspect = true;
  job.layout.columns = kGridSide;
  job.layout.rows = kGridSide;
  job.naming.outputFolder.Assign(folder.c_str());
  job.naming.imageName.Assign("fuzz-sheet");
  job.naming.format = ImageFormat::kBmp;
  job.naming.folderRun = true;
  // Nobody is there to click a warning away; a failure shows as saved=0.
  job.quietWarnings = true;
}

// Deletes the sheets a movie left in `folder`.
void DeleteSheets(const std::string& folder) {
  for (const std::string& name : FolderFiles(folder)) {
    if (name.compare(0, 10, "fuzz-sheet") == 0)
      DeleteFileA((folder + "\\" + name).c_str());
  }
}

int Run(const std::string& originalsFolder,
        const std::string& work,
        uint64_t seed,
        int first,
        int count,
        DWORD limitMs) {
  const std::vector<std::string> originals = FolderFiles(originalsFolder);
  if (originals.empty()) {
    std::fprintf(stderr, "bench_fuzz: no movies in %s\n", originalsFolder.c_str());
    return 1;
  }
  std::vector<std::string> bytes;
  for (const std::string& name : originals)
    bytes.push_back(ReadFileBytes(originalsFolder + "\\" + name));
  for (int number = first; number < first + count; ++number) {
    const size_t which = static_cast<size_t>(number) % originals.size();
    const std::string& original = originals[which];
    std::string what;
    const std::string mutated = Mutate(bytes[which], seed, number, what);
    // The extension stays: DirectShow and the libraries may look at it. A name of its own: a
    // DirectShow thread given up on may still hold an earlier movie's file open.
    const std::string name = "fuzz-" + std::to_string(number) + Extension(original);
    if (!WriteFileBytes(work + "\\" + name, mutated)) {
      std::fprintf(stderr, "bench_fuzz: cannot write %s\\%s\n", work.c_str(), name.c_str());
      return 1;
    }
    std::printf("start movie=%d original=%s mutation=%s\n", number, original.c_str(), what.c_str());
    std::fflush(stdout);

    MovieJob job;
    FillJob(job, work, name);
    MovieSource movie;
    TimedSource timed(movie);
    std::string engine = "none";
    const std::function<void()> onSheetReady = [&] {
      engine = MovieSource::EngineName(movie.ActiveEngine());
    };
    const LONGLONG start = ClockTicks();
    const WorkerRunResult run = RunWorkerOnce(job, timed, onSheetReady, limitMs, "bench_fuzz");
    const double seconds = TicksToSeconds(ClockTicks() - start);
    if (!run.finished) {
      // The worker still uses this movie's objects: nothing may be freed.
      std::printf("hung movie=%d original=%s mutation=%s seconds=%lu\n", number, original.c_str(),
                  what.c_str(), static_cast<unsigned long>(limitMs / kMillisecondsPerSecond));
      EndHungProcess();
    }
    std::printf(
        "movie=%d original=%s mutation=%s engine=%s saved=%d frames=%d seconds=%.3f "
        "stuck_threads=%d private_mb=%.1f\n",
        number, original.c_str(), what.c_str(), engine.c_str(), run.saved ? 1 : 0,
        timed.FramesRead(), seconds, BoundedDirectShowSource::StuckThreads(),
        MeasureProcessMemory().privateMb);
    std::fflush(stdout);
    DeleteSheets(work);
    DeleteFileA((work + "\\" + name).c_str());
  }
  return 0;
}

int Make(const std::string& originalsFolder, uint64_t seed, int number, const std::string& file) {
  const std::vector<std::string> originals = FolderFiles(originalsFolder);
  if (originals.empty() || number < 0) {
    std::fprintf(stderr, "bench_fuzz: no movies in %s\n", originalsFolder.c_str());
    return 1;
  }
  const size_t which = static_cast<size_t>(number) % originals.size();
  std::string what;
  const std::string mutated =
      Mutate(ReadFileBytes(originalsFolder + "\\" + originals[which]), seed, number, what);
  if (!WriteFileBytes(file, mutated)) {
    std::fprintf(stderr, "bench_fuzz: cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("movie=%d original=%s mutation=%s file=%s\n", number, originals[which].c_str(),
              what.c_str(), file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 8) {
    const int first = std::atoi(argv[5]);
    const int count = std::atoi(argv[6]);
    const int limitSeconds = std::atoi(argv[7]);
    if (first >= 0 && count > 0 && limitSeconds > 0) {
      const int result = Run(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10), first, count,
                             static_cast<DWORD>(limitSeconds) * kMillisecondsPerSecond);
      // As the program does: unloading the libraries under a DirectShow call given up on crashes
      // the process as it ends, which would read as a crash of the last movie.
      if (BoundedDirectShowSource::GaveUpInThisProcess()) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
      }
      return result;
    }
  } else if (mode == "make" && argc == 6) {
    return Make(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]), argv[5]);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
