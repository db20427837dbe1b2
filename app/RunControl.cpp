#include "app/RunControl.h"

#include "app/AppSettings.h"
#include "app/ExitCodes.h"
#include "app/MainDialog.h"
#include "app/PreviewWindow.h"
#include "base/FileFinder.h"
#include "base/Notifier.h"
#include "base/PathLimits.h"
#include "base/TextBuffer.h"
#include "resources/resource.h"

namespace {

const char kNoFiles[] = "ﾌｧｲﾙが一つもありません";
const char kNoMovies[] = "動画ﾌｧｲﾙが一つもありません";

const char kEveryEntry[] = "\\*.*";
const char kPathSeparator[] = "\\";
const char kExtensionSeparator = ';';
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
    if (length <= 0 || length >= kExtensionItemLimit)
      return false;
    list.CopyRange(item, cursor, length);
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
                       MainDialog& mainDialog,
                       PreviewWindow& previewWindow,
                       const Notifier& notifier)
    : settings_(settings),
      mainDialog_(mainDialog),
      previewWindow_(previewWindow),
      notifier_(notifier),
      worker_(job_, source_, sheet_, stopRequest_) {}

void RunControl::Start() {
  // A command posted twice (two quick drops with StartAfterDrop) must not start a second run
  // over the first one's sheet and queue.
  if (previewWindow_.hwnd)
    return;
  if (!Begin() && notifier_.Unattended())
    EndProgram();
}

int RunControl::ExitCode() const {
  if (!notifier_.Unattended())
    return kExitEverySheetSaved;
  return savedSheets_ > 0 && failedSheets_ == 0 ? kExitEverySheetSaved : kExitSheetNotSaved;
}

void RunControl::EndProgram() {
  // Posted: the windows being destroyed finish their own messages first.
  mainDialog_.Post(WM_COMMAND, IDC_MAIN_EXIT, 0);
}

bool RunControl::Begin() {
  if (!mainDialog_.ValidateInputs())
    return false;
  stopRequest_.store(kRunGoesOn, std::memory_order_relaxed);
  folderRun_ = mainDialog_.FolderMode();
  if (!previewWindow_.CreateHidden())
    return false;
  if (folderRun_) {
    if (!FillBatchQueue()) {
      previewWindow_.Destroy();
      return false;
    }
    queueIndex_ = 0;
    serialNumber_ = settings_.Dir_StartNo;
  }
  mainDialog_.Show(SW_HIDE);
  previewWindow_.Center(nullptr);
  previewWindow_.Show(SW_SHOWNORMAL);
  StartWorkerOrEndRun();
  return true;
}

bool RunControl::FillBatchQueue() {
  batchQueue_.Create(0, kBatchQueueStyle, kBatchQueueBounds, previewWindow_.hwnd, kBatchQueueId);
  TextBuffer pattern(kPathCapacity);
  mainDialog_.GetItemText(IDC_MAIN_INPUT_PATH, pattern);
  pattern.Append(kEveryEntry);
  FileFinder finder;
  if (!finder.First(pattern.Chars())) {
    notifier_.Warn(kNoFiles);
    return false;
  }
  TextBuffer extensions;
  extensions.Assign(settings_.Dir_ExtName.Chars());
  TextBuffer name;
  TextBuffer extension;
  do {
    // Also skips the dot entries: subfolders are not searched.
    if (finder.IsDirectory())
      continue;
    finder.GetName(name);
    name.GetExtension(extension);
    if (IsListedExtension(extensions, extension))
      batchQueue_.AddString(name.Chars());
  } while (finder.Next());
  finder.Close();
  if (QueuedMovieCount() == 0) {
    notifier_.Warn(kNoMovies);
    return false;
  }
  return true;
}

void RunControl::DestroyBatchQueue() {
  if (batchQueue_.hwnd)
    batchQueue_.Destroy();
  batchQueue_.hwnd = nullptr;
}

int RunControl::QueuedMovieCount() const {
  if (!batchQueue_.hwnd)
    return 0;
  return static_cast<int>(SendMessageA(batchQueue_.hwnd, LB_GETCOUNT, 0, 0));
}

void RunControl::QueuedMovie(int index, TextBuffer& name) {
  name.Clear();
  if (batchQueue_.hwnd)
    batchQueue_.GetText(index, name);
}

void RunControl::ReadJob() {
  mainDialog_.ReadJobFields(job_);
  if (folderRun_) {
    // The dialog's input is the folder; the movie is the queue's current entry in it.
    job_.movieFolder.Assign(job_.moviePath.Chars());
    QueuedMovie(queueIndex_, job_.movieName);
    job_.moviePath.Append(kPathSeparator);
    job_.moviePath.Append(job_.movieName.Chars());
  } else {
    job_.movieFolder.Clear();
  }
  job_.moviePath.GetFileNamePart(job_.movieName);
  job_.timeStart = settings_.TimeStart;
  job_.timeEnd = settings_.TimeEnd;
  job_.folderRun = folderRun_;
  job_.dirFlag = settings_.Dir_Flag;
  job_.dirExFlag = settings_.Dir_ExFlag;
  job_.dirCol = settings_.Dir_Col;
  job_.serialNumber = serialNumber_;
  job_.confirmOverwrite = (settings_.OptionFlags & ConfirmOverwrite) != 0;
  job_.jpegQuality = settings_.JPEGQuality;
  job_.progressive = settings_.Progress;
  job_.quietWarnings = folderRun_ && (settings_.OptionFlags & QuietFolderErrors);
  job_.notifier = &notifier_;
  job_.overwriteAnswer = overwriteAnswer_;
  job_.previewWindow = previewWindow_.hwnd;
  job_.cellPainted = cellPainted_.Handle();
}

int RunControl::StartWorker() {
  ReadJob();
  previewWindow_.ShowStartingTitle();
  return worker_.Start();
}

void RunControl::StartWorkerOrEndRun() {
  // Rather than leaving a window that can neither stop nor close.
  if (!StartWorker())
    previewWindow_.Destroy();
}

void RunControl::OnJobFinished(WPARAM saved) {
  ++(saved ? savedSheets_ : failedSheets_);
  if (!saved) {
    if (!folderRun_ || stopRequest_.load(std::memory_order_relaxed) == kStopAll) {
      previewWindow_.Destroy();
      return;
    }
    stopRequest_.store(kRunGoesOn, std::memory_order_relaxed);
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

void RunControl::RequestStop(uint8_t request) {
  stopRequest_.store(request, std::memory_order_relaxed);
}

void RunControl::EndRun() {
  previewWindow_.EnableClosing();
  if ((settings_.OptionFlags & AutoClosePreview) || notifier_.Unattended())
    previewWindow_.Destroy();
}

void RunControl::OnPreviewDestroyed() {
  DestroyBatchQueue();
  sheet_.Release();
  if (notifier_.Unattended()) {
    EndProgram();
    return;
  }
  mainDialog_.Show(SW_SHOWNORMAL);
}
