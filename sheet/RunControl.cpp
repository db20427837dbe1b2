#include "sheet/RunControl.h"

#include <process.h>

#include <cstdint>

#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "app/text/TextBuffer.h"
#include "resources/resource.h"
#include "sheet/CaptureWorker.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunState.h"
#include "ui/controls/FileFinder.h"
#include "ui/window/ShowWarning.h"

namespace {

// "ﾌｧｲﾙが一つもありません"
const char kNoFiles[] =
    "\xCC\xA7\xB2\xD9\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "動画ﾌｧｲﾙが一つもありません"
const char kNoMovies[] =
    "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";

const char kEveryEntry[] = "\\*.*";
const char kExtensionSeparator = ';';
// An item of the extension list this long or longer ends every scan, as an empty one does.
constexpr int kExtensionItemLimit = 16;
constexpr int kPathCapacity = 511;
constexpr unsigned kDefaultStackSize = 0;
// _beginthread's failure value.
const uintptr_t kNoThread = static_cast<uintptr_t>(-1);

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

int QueuedMovieCount() {
  return static_cast<int>(BatchQueue.Send(LB_GETCOUNT, 0, 0));
}

// The run is over: the window may be closed, the stop commands mean nothing any more.
void EndRun() {
  const HWND window = ThePreviewWindow.hwnd;
  const HMENU menu = GetMenu(window);
  EnableMenuItem(menu, IDM_PREVIEW_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, IDM_PREVIEW_STOP_ALL, MF_BYCOMMAND | MF_GRAYED);
  DrawMenuBar(window);
  if (AppSettings.OptionFlags & AutoClosePreview)
    ThePreviewWindow.Destroy();
}

// Starts the worker; when no thread can be had, the run ends as a stop of all would end it,
// rather than leaving a window that can neither stop nor close.
void StartWorkerOrEndRun() {
  if (!StartCaptureWorker())
    ThePreviewWindow.Destroy();
}

}  // namespace

void StartRun() {
  // A command posted twice (two quick drops with StartAfterDrop) must not start a second run
  // over the first one's sheet and queue.
  if (ThePreviewWindow.hwnd && IsWindow(ThePreviewWindow.hwnd))
    return;
  if (!TheMainDialog.ValidateInputs())
    return;
  StopRequest.store(kRunGoesOn, std::memory_order_relaxed);
  FolderRun = TheMainDialog.IsButtonChecked(IDC_MAIN_FOLDER_MODE) ? 1 : 0;
  if (!ThePreviewWindow.CreateHidden())
    return;
  if (FolderRun) {
    if (!FillBatchQueue()) {
      DestroyBatchQueue();
      ThePreviewWindow.Destroy();
      return;
    }
    QueueIndex = 0;
    SerialNumber = AppSettings.Dir_StartNo;
  }
  TheMainDialog.Show(SW_HIDE);
  ThePreviewWindow.Center(nullptr);
  ThePreviewWindow.Show(SW_SHOWNORMAL);
  StartWorkerOrEndRun();
}

bool FillBatchQueue() {
  CreateBatchQueue(ThePreviewWindow.hwnd);
  TextBuffer pattern(kPathCapacity);
  TheMainDialog.GetItemText(IDC_MAIN_INPUT_PATH, pattern);
  pattern.Append(kEveryEntry);
  FileFinder finder;
  if (!finder.First(pattern.Chars())) {
    ShowWarning(kNoFiles);
    return false;
  }
  TextBuffer extensions;
  extensions.Assign(AppSettings.Dir_ExtName.Chars());
  TextBuffer name;
  TextBuffer extension;
  do {
    // Also skips the dot entries: subfolders are not searched.
    if (finder.IsDirectory())
      continue;
    finder.GetName(name);
    name.GetExtension(extension);
    if (IsListedExtension(extensions, extension))
      BatchQueue.AddString(name.Chars());
  } while (finder.Next());
  finder.Close();
  if (QueuedMovieCount() == 0) {
    ShowWarning(kNoMovies);
    return false;
  }
  return true;
}

void DestroyBatchQueue() {
  if (BatchQueue.hwnd)
    BatchQueue.Destroy();
  BatchQueue.hwnd = nullptr;
}

int StartCaptureWorker() {
  const uintptr_t thread = _beginthread(CaptureWorker, kDefaultStackSize, nullptr);
  return (thread == kNoThread || thread == 0) ? 0 : 1;
}

void OnJobFinished(WPARAM saved) {
  if (!saved) {
    if (!FolderRun || StopRequest.load(std::memory_order_relaxed) == kStopAll) {
      ThePreviewWindow.Destroy();
      return;
    }
    StopRequest.store(kRunGoesOn, std::memory_order_relaxed);
  }
  if (FolderRun) {
    ++QueueIndex;
    if (saved)
      ++SerialNumber;
    if (QueueIndex < QueuedMovieCount()) {
      StartWorkerOrEndRun();
      return;
    }
  }
  EndRun();
}
