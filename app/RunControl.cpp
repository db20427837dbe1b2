#include "app/RunControl.h"

#include <string>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "app/AppSettings.h"
#include "app/ExitCodes.h"
#include "app/RunHost.h"
#include "app/RunView.h"
#include "base/CodePage932.h"
#include "base/FileFinder.h"
#include "base/FileHelpers.h"
#include "base/Notifier.h"
#include "base/PathLimits.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/TextSeparators.h"
#include "base/UsableCores.h"
#include "base/WideText.h"
#include "capture/FrameSourceFactory.h"
#include "sheet/OutputNaming.h"

namespace {

// What one movie of a run making several at once may take: the reads' budget and a large sheet.
constexpr DWORDLONG kJobMemoryBytes = 320ULL * 1024 * 1024;
// The most movies at once the program chooses by itself. Beyond about eight the threads spend
// their time waiting on each other's locks (measured under Wine on 15 cores: 200 small movies
// took 2.2 s at eight at once, 3.2 s at ten and 32 s at fifteen, with 35 times the CPU time).
constexpr int kMostChosenJobs = 8;

constexpr UINT kOverwriteStyle = MB_YESNO | MB_ICONQUESTION;

const char kEveryEntry[] = "\\*.*";
const char kExtensionSeparator = ';';
// Subfolders below this depth are left out: a chain of links could otherwise go on for ever.
constexpr int kDeepestFolder = 64;
// An item of the extension list this long or longer ends every scan, as an empty one does.
constexpr int kExtensionItemLimit = 16;

constexpr DWORD kBatchQueueStyle = WS_CHILD | LBS_SORT;
// x, y, width, height: the list box is never shown, so only its existence matters.
constexpr RECT kBatchQueueBounds = {0, 0, 100, 100};

// Whether `extension` is an item of `list`, compared without regard to case. The scan stops
// at the first empty or over-long item: items after it are never reached.
bool IsListedExtension(const TextBuffer& list, const TextBuffer& extension) {
  TextBuffer item;
  int cursor = 0;
  for (;;) {
    const int separator = list.IndexOf(cursor, kExtensionSeparator);
    const int end = separator < 0 ? list.Length() : separator;
    const int length = end - cursor;
    if (length <= 0)
      return false;
    list.CopyRange(item, cursor, length);
    // The limit counts the bytes of code page 932, where the list was always kept (the settings
    // file still keeps it so): a Japanese item is as long as it always was.
    std::string stored;
    CodePage932FromUtf8(item.Chars(), stored);
    if (stored.size() >= static_cast<size_t>(kExtensionItemLimit))
      return false;
    if (item.CompareIgnoreCase(extension.Chars()) == 0)
      return true;
    // After the last item the next one is empty.
    if (separator < 0)
      return false;
    cursor = separator + 1;
  }
}

}  // namespace

RunControl::RunControl(AppSettingsBlock& settings,
                       RunHost& host,
                       RunView& view,
                       FrameSourceFactory& sources,
                       const Notifier& notifier)
    : settings_(settings),
      host_(host),
      view_(view),
      sources_(sources),
      notifier_(notifier),
      relay_(*this, *this, stopRequest_),
      output_(notifier) {
  // Failing here, it is tried again when a run starts.
  relay_.Create();
}

RunControl::~RunControl() {
  StopWorker();
  StopSideJobs();
}

void RunControl::Start() {
  // A command posted twice (two quick drops with kStartAfterDrop) must not start a second run
  // over the first one's sheet and queue.
  if (view_.WindowHandle())
    return;
  if (!Begin() && notifier_.Unattended())
    host_.EndProgram();
}

int RunControl::ExitCode() const {
  if (!notifier_.Unattended())
    return kExitEverySheetSaved;
  // A sheet made before counts as made: a run again over a finished folder has done its work.
  return savedSheets_ + skippedSheets_ > 0 && failedSheets_ == 0 ? kExitEverySheetSaved
                                                                 : kExitSheetNotSaved;
}

bool RunControl::Begin() {
  if (!host_.ValidateInputs())
    return false;
  stopRequest_.store(::StopRequest::kNone, std::memory_order_relaxed);
  folderRun_ = host_.FolderMode();
  if (!relay_.Create())
    return false;
  if (!view_.CreateHidden(relay_.Hwnd(), sheet_, folderRun_))
    return false;
  source_ = sources_.MakeSource();
  if (!source_) {
    view_.Close();
    return false;
  }
  if (folderRun_) {
    if (!FillBatchQueue()) {
      view_.Close();
      return false;
    }
    queueIndex_ = 0;
    nextEntry_ = 0;
    serialNumber_ = settings_.Dir_StartNo;
    numbered_.Reset(serialNumber_, QueuedMovieCount());
  }
  output_.Reset();
  mostAtOnce_ = 0;
  jobs_ = 1;
  jobs_ = ChooseJobs();
  coresPerJob_ = jobs_ > 1 ? std::max(1, UsableCores() / jobs_) : 0;
  source_->UseCores(coresPerJob_);
  skippedSheets_ = 0;
  view_.SetSkippedCount(0);
  host_.ShowHost(false);
  // Titled while still hidden: under Wine a shown window's frame is redrawn for a new title.
  const bool anyLeft = PrepareWorker();
  view_.ShowCentred();
  if (!anyLeft)
    EndRun();
  else if (!LaunchWorker())
    view_.Close();
  else
    StartSideJobs();
  if (anyLeft)
    NoteMoviesAtOnce();
  return true;
}

int RunControl::ChooseJobs() {
  // The preview shows one sheet to a person. Whether a numbered sheet was made before is known
  // only once its number is, after the movies before it.
  if (!folderRun_ || !notifier_.Unattended() || (settings_.Dir_Flag != 0 && settings_.SkipExisting))
    return 1;
  int jobs = jobsAsked_;
  if (jobs <= 0) {
    jobs = std::min(UsableCores(), kMostChosenJobs);
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory))
      jobs = static_cast<int>(
          std::min<DWORDLONG>(static_cast<DWORDLONG>(jobs),
                              std::max<DWORDLONG>(1, memory.ullAvailPhys / kJobMemoryBytes)));
  }
  jobs = std::min(jobs, QueuedMovieCount());
  // Numbered sheets never share a name.
  if (jobs <= 1 || (settings_.Dir_Flag == 0 && QueueSharesASheet()))
    return 1;
  return jobs;
}

bool RunControl::QueueSharesASheet() {
  MovieJob job;
  TextBuffer path(kPathCapacity);
  std::set<std::wstring> paths;
  for (int32_t entry = 0; entry < QueuedMovieCount(); ++entry) {
    ReadJob(job, entry);
    BuildOutputPath(job.naming, path);
    // Compared as the file system compares names, without regard to case.
    std::wstring wide = WideFromUtf8(path.Chars());
    if (!wide.empty())
      CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    if (!paths.insert(wide).second)
      return true;
  }
  return false;
}

void RunControl::StartSideJobs() {
  for (int slot = 0; slot < jobs_ - 1; ++slot) {
    std::unique_ptr<FrameSource> source = sources_.MakeSource();
    if (!source)
      return;
    source->UseCores(coresPerJob_);
    std::unique_ptr<SideJob> side(new (std::nothrow) SideJob(slot, relay_, std::move(source)));
    if (!side)
      return;
    sideJobs_.push_back(std::move(side));
    if (!StartSideJob(*sideJobs_.back()))
      return;
  }
}

bool RunControl::StartSideJob(SideJob& side) {
  if (stopRequest_.load(std::memory_order_relaxed) == ::StopRequest::kAll)
    return false;
  int32_t entry = 0;
  if (!TakeEntry(side.Job(), entry))
    return false;
  side.SetEntry(entry);
  if (side.Start()) {
    NoteMoviesAtOnce();
    return true;
  }
  // No thread: the movie goes back to the queue for the workers still running.
  nextEntry_ = entry;
  return false;
}

void RunControl::NoteMoviesAtOnce() {
  int busy = worker_ ? 1 : 0;
  for (const std::unique_ptr<SideJob>& side : sideJobs_)
    busy += side->Busy() ? 1 : 0;
  mostAtOnce_ = std::max(mostAtOnce_, busy);
}

bool RunControl::SideJobsBusy() const {
  for (const std::unique_ptr<SideJob>& side : sideJobs_) {
    if (side->Busy())
      return true;
  }
  return false;
}

void RunControl::StopSideJobs() {
  numbered_.Stop();
  for (std::unique_ptr<SideJob>& side : sideJobs_)
    side->StopAll();
  for (std::unique_ptr<SideJob>& side : sideJobs_) {
    if (side->Busy())
      ++failedSheets_;
    side->Finish();
  }
  sideJobs_.clear();
}

void RunControl::OnSideJobFinished(int slot, bool saved) {
  // A side job of a run that is over has nothing more to tell.
  if (slot < 0 || static_cast<size_t>(slot) >= sideJobs_.size() || !sideJobs_[slot]->Busy())
    return;
  SideJob& side = *sideJobs_[static_cast<size_t>(slot)];
  side.Finish();
  ++(saved ? savedSheets_ : failedSheets_);
  if (saved)
    ++serialNumber_;
  output_.Done(side.Entry());
  numbered_.Done(side.Entry(), saved);
  if (StartSideJob(side))
    return;
  if (stopRequest_.load(std::memory_order_relaxed) == ::StopRequest::kAll) {
    // The preview's movie, stopped too, closes the window; without one, the last side job does.
    if (!worker_ && !SideJobsBusy())
      view_.Close();
    return;
  }
  EndRunIfIdle();
}

void RunControl::EndRunIfIdle() {
  if (!worker_ && !SideJobsBusy())
    EndRun();
}

bool RunControl::FillBatchQueue() {
  batchQueue_.Create(0, kBatchQueueStyle, kBatchQueueBounds, view_.WindowHandle(), kBatchQueueId);
  TextBuffer pattern(kPathCapacity);
  {
    MovieJob fields;
    host_.ReadJobFields(fields);
    pattern.Assign(fields.moviePath.Chars());
  }
  TextBuffer extensions;
  extensions.Assign(settings_.Dir_ExtName.Chars());
  std::set<FolderIdentity> visited;
  if (!QueueFolder(pattern.Chars(), "", extensions, visited, 0)) {
    notifier_.Warn(ProgramText::Get(IDS_NO_FILES));
    return false;
  }
  if (QueuedMovieCount() == 0) {
    notifier_.Warn(ProgramText::Get(IDS_NO_MOVIES));
    return false;
  }
  return true;
}

bool RunControl::QueueFolder(const char* folder,
                             const std::string& relative,
                             const TextBuffer& extensions,
                             std::set<FolderIdentity>& visited,
                             int depth) {
  // A folder reached again through a junction or a link, one that points back up included, is
  // searched once.
  FolderIdentity identity;
  if (settings_.Recurse && IdentifyFolder(folder, identity) && !visited.insert(identity).second)
    return true;
  TextBuffer pattern(kPathCapacity);
  pattern.Assign(folder);
  pattern.Append(kEveryEntry);
  FileFinder finder;
  if (!finder.First(pattern.Chars()))
    return false;
  TextBuffer name;
  TextBuffer extension;
  std::vector<std::string> subfolders;
  do {
    finder.GetName(name);
    if (finder.IsDirectory()) {
      // The dot entries are this folder and the one above it.
      if (settings_.Recurse && std::strcmp(name.Chars(), ".") != 0 &&
          std::strcmp(name.Chars(), "..") != 0)
        subfolders.push_back(name.Chars());
      continue;
    }
    name.GetExtension(extension);
    if (IsListedExtension(extensions, extension))
      batchQueue_.AddString((relative + name.Chars()).c_str());
  } while (finder.Next());
  finder.Close();
  if (depth >= kDeepestFolder)
    return true;
  for (const std::string& subfolder : subfolders) {
    const std::string path = std::string(folder) + kPathSeparator + subfolder;
    if (path.size() < static_cast<size_t>(kPathCapacity))
      QueueFolder(path.c_str(), relative + subfolder + kPathSeparator, extensions, visited,
                  depth + 1);
  }
  return true;
}

void RunControl::DestroyBatchQueue() {
  if (batchQueue_.Hwnd())
    batchQueue_.Destroy();
  batchQueue_.Forget();
}

int RunControl::QueuedMovieCount() const {
  if (!batchQueue_.Hwnd())
    return 0;
  return static_cast<int>(SendMessageA(batchQueue_.Hwnd(), LB_GETCOUNT, 0, 0));
}

void RunControl::QueuedMovie(int index, TextBuffer& name) {
  name.Clear();
  if (batchQueue_.Hwnd())
    batchQueue_.GetText(index, name);
}

void RunControl::ReadJob(MovieJob& job, int32_t entry) {
  host_.ReadJobFields(job);
  if (folderRun_) {
    // The dialog's input is the folder; the movie is the queue's current entry in it.
    job.naming.movieFolder.Assign(job.moviePath.Chars());
    QueuedMovie(entry, job.naming.movieName);
    job.moviePath.Append(kPathSeparator);
    job.moviePath.Append(job.naming.movieName.Chars());
    // A movie of a subfolder (Recurse): its sheet goes to the same subfolder of the output folder.
    const int separator = job.naming.movieName.LastIndexOf('\\');
    if (separator > 0) {
      TextBuffer relative;
      job.naming.movieName.CopyRange(relative, 0, separator);
      for (TextBuffer* folder : {&job.naming.movieFolder, &job.naming.outputFolder}) {
        folder->Append(kPathSeparator);
        folder->Append(relative.Chars());
      }
    }
  } else {
    job.naming.movieFolder.Clear();
  }
  job.moviePath.GetFileNamePart(job.naming.movieName);
  job.timeStart = settings_.TimeStart;
  job.timeEnd = settings_.TimeEnd;
  job.naming.folderRun = folderRun_;
  job.naming.dirFlag = settings_.Dir_Flag;
  job.naming.dirExFlag = settings_.Dir_ExFlag;
  job.naming.dirCol = settings_.Dir_Col;
  job.naming.serialNumber = serialNumber_;
  job.confirmOverwrite = (settings_.OptionFlags & kConfirmOverwrite) != 0;
  job.jpegQuality = settings_.JPEGQuality;
  job.progressive = settings_.Progress;
  job.stampTimes = settings_.Stamp;
  job.headerBand = settings_.Header;
  job.skipBlank = settings_.SkipBlank;
  job.everySeconds = settings_.EverySeconds > 0 ? settings_.EverySeconds : 0;
  job.quietWarnings = folderRun_ && (settings_.OptionFlags & kQuietFolderErrors);
  // Several movies at once: each one's messages wait for those of the movies before it.
  job.notifier = jobs_ > 1 ? &output_.Hold(entry) : &notifier_;
  // And a numbered sheet waits for its number.
  job.saveTurn = jobs_ > 1 && settings_.Dir_Flag != 0 ? &numbered_ : nullptr;
  job.queueEntry = entry;
  job.overwriteAnswer = overwriteAnswer_;
  job.observer = &relay_;
  job.cellPainted = cellPainted_.Handle();
}

bool RunControl::StartWorker() {
  if (!PrepareWorker()) {
    EndRunIfIdle();
    return true;
  }
  return LaunchWorker();
}

bool RunControl::PrepareWorker() {
  StopWorker();
  if (folderRun_) {
    if (!TakeEntry(job_, queueIndex_))
      return false;
  } else {
    ReadJob(job_, 0);
  }
  view_.ShowStartingTitle();
  return true;
}

bool RunControl::TakeEntry(MovieJob& job, int32_t& entry) {
  TextBuffer path(kPathCapacity);
  for (;;) {
    entry = nextEntry_;
    if (entry >= QueuedMovieCount())
      return false;
    ++nextEntry_;
    ReadJob(job, entry);
    if (!settings_.SkipExisting)
      break;
    BuildOutputPath(job.naming, path);
    if (!FileExists(path.Chars()))
      break;
    // Its number was the made sheet's: the next movie takes the next one, as in the first run.
    ++skippedSheets_;
    view_.SetSkippedCount(skippedSheets_);
    ++serialNumber_;
    output_.Done(entry);
    numbered_.Done(entry, true);
  }
  // The output folder's subfolder of a movie found in a subfolder, made as needed.
  if (settings_.Recurse)
    MakeFolders(job.naming.outputFolder.Chars());
  return true;
}

bool RunControl::LaunchWorker() {
  worker_.reset(new (std::nothrow) CaptureWorker(job_, *source_, sheet_, stopRequest_));
  return worker_ && worker_->Start();
}

void RunControl::StopWorker() {
  if (!worker_)
    return;
  // A worker waiting for an answer gives up on a stop, as does one waiting for its sheet's
  // number; one about to end is let end.
  stopRequest_.store(::StopRequest::kAll, std::memory_order_relaxed);
  numbered_.Stop();
  worker_->Join();
  worker_.reset();
  relay_.Discard();
}

void RunControl::StartWorkerOrEndRun() {
  // Rather than leaving a window that can neither stop nor close.
  if (!StartWorker())
    view_.Close();
}

void RunControl::OnSheetReady(int width, int height) {
  view_.ShowNewSheet(width, height, job_.naming.movieName.Chars());
}

void RunControl::OnRowStarted(int top) {
  view_.ScrollToRow(top);
}

void RunControl::OnCellLanded() {
  // Painted now, so the worker, waiting for it, can go on at once.
  view_.PaintNow();
  SetEvent(cellPainted_.Handle());
}

bool RunControl::OnOverwriteAsked() {
  return OverwriteAllowed(MessageBoxA(view_.WindowHandle(),
                                      ProgramText::Get(IDS_OVERWRITE_QUESTION),
                                      ProgramText::Get(IDS_CONFIRM_CAPTION), kOverwriteStyle));
}

void RunControl::OnJobFinished(bool saved) {
  if (saved)
    view_.ShowSavedTitle(job_.naming.movieName.Chars());
  // The worker has told its end: its thread ends at once, and nothing of it may outlive it.
  if (worker_) {
    worker_->Join();
    worker_.reset();
  }
  ++(saved ? savedSheets_ : failedSheets_);
  if (folderRun_) {
    output_.Done(queueIndex_);
    numbered_.Done(queueIndex_, saved);
  }
  if (!saved) {
    if (!folderRun_ || stopRequest_.load(std::memory_order_relaxed) == ::StopRequest::kAll) {
      view_.Close();
      return;
    }
    stopRequest_.store(::StopRequest::kNone, std::memory_order_relaxed);
  }
  if (folderRun_) {
    if (saved)
      ++serialNumber_;
    StartWorkerOrEndRun();
    return;
  }
  EndRun();
}

void RunControl::RequestStop(::StopRequest request) {
  stopRequest_.store(request, std::memory_order_relaxed);
  // Stopping the preview's movie leaves the others be.
  if (request == ::StopRequest::kAll) {
    numbered_.Stop();
    for (std::unique_ptr<SideJob>& side : sideJobs_)
      side->StopAll();
  }
}

void RunControl::EndRun() {
  output_.ReleaseAll();
  if (skippedSheets_ > 0 && notifier_.Unattended()) {
    char count[16];
    std::snprintf(count, sizeof(count), "%d", skippedSheets_);
    TextBuffer text;
    text.Reserve(static_cast<int>(std::strlen(ProgramText::Get(IDS_SKIPPED_SHEETS))) + 16);
    std::snprintf(text.Chars(), static_cast<size_t>(text.Size()),
                  ProgramText::Get(IDS_SKIPPED_SHEETS), count);
    notifier_.Warn(text.Chars());
  }
  // A window closed at once is not redrawn with its close command on first.
  if ((settings_.OptionFlags & kAutoClosePreview) || notifier_.Unattended()) {
    view_.Close();
    return;
  }
  view_.EnableClosing();
}

void RunControl::OnPreviewDestroyed() {
  StopWorker();
  StopSideJobs();
  output_.ReleaseAll();
  DestroyBatchQueue();
  sheet_.Release();
  source_.reset();
  if (notifier_.Unattended()) {
    host_.EndProgram();
    return;
  }
  host_.ShowHost(true);
}
