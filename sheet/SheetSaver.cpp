/*
 * Turns the finished SheetImage into a file. The main dialog's fields, the settings and the run
 * state are gathered into an OutputNameInput, from which BuildOutputPath makes the path; then
 * comes the overwrite question, then the write. FolderRun, QueueIndex and SerialNumber are only
 * read here: OnJobFinished advances them once the worker has reported its result.
 */
#include "sheet/SheetSaver.h"

#include "app/AppSettings.h"
#include "app/text/TextBuffer.h"
#include "resources/resource.h"
#include "sheet/OutputNaming.h"
#include "sheet/RunState.h"
#include "sheet/WorkerWarning.h"
#include "ui/controls/FileHelpers.h"
#include "ui/window/Dialog.h"

namespace {

// "ファイルが存在します。" LF "上書きしますか？"
const char kOverwriteQuestion[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81\x42\n"
    "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
// "確認"
const char kOverwriteCaption[] = "\x8A\x6D\x94\x46";
// Such a box has no Cancel, so the answer is IDYES, IDNO or, when the box fails, 0.
constexpr UINT kOverwriteStyle = MB_YESNO | MB_ICONQUESTION;
// "画像の保存に失敗"
const char kSaveFailed[] = "\x89\xE6\x91\x9C\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94\x73";

}  // namespace

int SaveSheet(const Dialog& mainDialog, HWND previewWindow) {
  TextBuffer outputFolder;
  TextBuffer imageName;
  TextBuffer movieFolder;
  TextBuffer movieName;
  mainDialog.GetWholeItemText(IDC_MAIN_OUTPUT_FOLDER, outputFolder);
  mainDialog.GetWholeItemText(IDC_MAIN_IMAGE_NAME, imageName);

  OutputNameInput input;
  input.outputFolder = outputFolder.Chars();
  input.imageName = imageName.Chars();
  input.bmp = mainDialog.IsButtonChecked(IDC_MAIN_BMP) != 0;
  input.folderRun = FolderRun != 0;
  input.dirFlag = AppSettings.Dir_Flag;
  input.dirExFlag = AppSettings.Dir_ExFlag;
  input.dirCol = AppSettings.Dir_Col;
  input.serialNumber = SerialNumber;
  // BatchQueue has a window only during a folder run, so its entry is fetched only then, and only
  // for Dir_Flag 0.
  if (input.folderRun && input.dirFlag == 0) {
    mainDialog.GetWholeItemText(IDC_MAIN_INPUT_PATH, movieFolder);
    BatchQueue.GetText(QueueIndex, movieName);
    input.movieFolder = movieFolder.Chars();
    input.movieName = movieName.Chars();
  }

  TextBuffer path;
  BuildOutputPath(input, path);

  // Only a Yes overwrites: a question that could not be shown must not count as consent.
  if ((AppSettings.OptionFlags & ConfirmOverwrite) && FileExists(path.Chars()) &&
      MessageBoxA(previewWindow, kOverwriteQuestion, kOverwriteCaption, kOverwriteStyle) != IDYES)
    return 0;

  const int written =
      input.bmp ? SheetImage.SaveBmp(path.Chars())
                : SheetImage.SaveJpeg(path.Chars(), AppSettings.JPEGQuality, AppSettings.Progress);
  // A declined overwrite has returned already, so the warning is for a failed write only, though
  // the caller gets 0 for both.
  if (!written)
    WorkerWarning(kSaveFailed);
  return written;
}
