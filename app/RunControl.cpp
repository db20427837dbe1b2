#include "app/RunControl.h"

#include <string>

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
#include "capture/FrameSourceFactory.h"
#include "sheet/OutputNaming.h"

namespace {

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
      relay_(*this, *this, stopRequest_) {
  // Failing here, it is tried again when a run starts.
  relay_.Create();
}

RunControl::~RunControl() {
  StopWorker();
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
    serialNumber_ = settings_.Dir_StartNo;
  }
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
  return true;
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

void RunControl::ReadJob() {
  host_.ReadJobFields(job_);
  if (folderRun_) {
    // The dialog's input is the folder; the movie is the queue's current entry in it.
    job_.naming.movieFolder.Assign(job_.moviePath.Chars());
    QueuedMovie(queueIndex_, job_.naming.movieName);
    job_.moviePath.Append(kPathSeparator);
    job_.moviePath.Append(job_.naming.movieName.Chars());
    // A movie of a subfolder (Recurse): its sheet goes to the same subfolder of the output folder.
    const int separator = job_.naming.movieName.LastIndexOf('\\');
    if (separator > 0) {
      TextBuffer relative;
      job_.naming.movieName.CopyRange(relative, 0, separator);
      for (TextBuffer* folder : {&job_.naming.movieFolder, &job_.naming.outputFolder}) {
        folder->Append(kPathSeparator);
        folder->Append(relative.Chars());
      }
    }
  } else {
    job_.naming.movieFolder.Clear();
  }
  job_.moviePath.GetFileNamePart(job_.naming.movieName);
  job_.timeStart = settings_.TimeStart;
  job_.timeEnd = settings_.TimeEnd;
  job_.naming.folderRun = folderRun_;
  job_.naming.dirFlag = settings_.Dir_Flag;
  job_.naming.dirExFlag = settings_.Dir_ExFlag;
  job_.naming.dirCol = settings_.Dir_Col;
  job_.naming.serialNumber = serialNumber_;
  job_.confirmOverwrite = (settings_.OptionFlags & kConfirmOverwrite) != 0;
  job_.jpegQuality = settings_.JPEGQuality;
  job_.progressive = settings_.Progress;
  job_.stampTimes = settings_.Stamp;
  job_.headerBand = settings_.Header;
  job_.skipBlank = settings_.SkipBlank;
  job_.everySeconds = settings_.EverySeconds > 0 ? settings_.EverySeconds : 0;
  job_.quietWarnings = folderRun_ && (settings_.OptionFlags & kQuietFolderErrors);
  job_.notifier = &notifier_;
  job_.overwriteAnswer = overwriteAnswer_;
  job_.observer = &relay_;
  job_.cellPainted = cellPainted_.Handle();
}

bool RunControl::StartWorker() {
  if (!PrepareWorker()) {
    EndRun();
    return true;
  }
  return LaunchWorker();
}

bool RunControl::PrepareWorker() {
  StopWorker();
  ReadJob();
  if (!SkipMadeSheets())
    return false;
  // The output folder's subfolder of a movie found in a subfolder, made as needed.
  if (folderRun_ && settings_.Recurse)
    MakeFolders(job_.naming.outputFolder.Chars());
  view_.ShowStartingTitle();
  return true;
}

bool RunControl::SkipMadeSheets() {
  if (!folderRun_ || !settings_.SkipExisting)
    return true;
  TextBuffer path(kPathCapacity);
  for (;;) {
    BuildOutputPath(job_.naming, path);
    if (!FileExists(path.Chars()))
      return true;
    // Its number was the made sheet's: the next movie takes the next one, as in the first run.
    ++skippedSheets_;
    view_.SetSkippedCount(skippedSheets_);
    ++queueIndex_;
    ++serialNumber_;
    if (queueIndex_ >= QueuedMovieCount())
      return false;
    ReadJob();
  }
}

bool RunControl::LaunchWorker() {
  worker_.reset(new (std::nothrow) CaptureWorker(job_, *source_, sheet_, stopRequest_));
  return worker_ && worker_->Start();
}

void RunControl::StopWorker() {
  if (!worker_)
    return;
  // A worker waiting for an answer gives up on a stop; one about to end is let end.
  stopRequest_.store(::StopRequest::kAll, std::memory_order_relaxed);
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
  if (!saved) {
    if (!folderRun_ || stopRequest_.load(std::memory_order_relaxed) == ::StopRequest::kAll) {
      view_.Close();
      return;
    }
    stopRequest_.store(::StopRequest::kNone, std::memory_order_relaxed);
  }
  if (folderRun_) {
    ++queueIndex_;
    if (saved)
      ++serialNumber_;
    if (queueIndex_ < QueuedMovieCount()) {
      StartWorkerOrEndRun();
      return;
    }
  }
  EndRun();
}

void RunControl::RequestStop(::StopRequest request) {
  stopRequest_.store(request, std::memory_order_relaxed);
}

void RunControl::EndRun() {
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
  DestroyBatchQueue();
  sheet_.Release();
  source_.reset();
  if (notifier_.Unattended()) {
    host_.EndProgram();
    return;
  }
  host_.ShowHost(true);
}
