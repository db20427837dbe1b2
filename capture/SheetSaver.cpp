#include "capture/SheetSaver.h"

#include <windows.h>

#include "base/FileHelpers.h"
#include "base/Notifier.h"
#include "base/TextBuffer.h"
#include "capture/MovieJob.h"
#include "capture/WorkerWarning.h"
#include "imaging/DibImage.h"
#include "sheet/OutputNaming.h"

namespace {

const char kOverwriteQuestion[] = "ファイルが存在します。\n上書きしますか？";
const char kOverwriteCaption[] = "確認";
constexpr UINT kOverwriteStyle = MB_YESNO | MB_ICONQUESTION;
const char kSaveFailed[] = "画像の保存に失敗";
const char kNotOverwritten[] = "ファイルが存在するため保存しませんでした";

// The overwrite question's answer: asked of a person, or given before an unattended run.
int AnswerOverwrite(const MovieJob& job, const char* path) {
  switch (job.overwriteAnswer) {
    case OverwriteAnswer::Yes:
      return IDYES;
    case OverwriteAnswer::No:
      if (job.notifier)
        job.notifier->Warn(kNotOverwritten, path);
      return IDNO;
    case OverwriteAnswer::Ask:
    default:
      return MessageBoxA(job.previewWindow, kOverwriteQuestion, kOverwriteCaption, kOverwriteStyle);
  }
}

}  // namespace

int SaveSheet(const MovieJob& job, const DibImage& sheet) {
  OutputNameInput input;
  input.outputFolder = job.outputFolder.Chars();
  input.imageName = job.imageName.Chars();
  input.bmp = job.bmp;
  input.folderRun = job.folderRun;
  input.dirFlag = job.dirFlag;
  input.dirExFlag = job.dirExFlag;
  input.dirCol = job.dirCol;
  input.serialNumber = job.serialNumber;
  input.movieFolder = job.movieFolder.Chars();
  input.movieName = job.movieName.Chars();

  TextBuffer path;
  BuildOutputPath(input, path);

  if (job.confirmOverwrite && FileExists(path.Chars())) {
    if (!OverwriteAllowed(AnswerOverwrite(job, path.Chars())))
      return 0;
  }

  const int written = job.bmp ? sheet.SaveBmp(path.Chars())
                              : sheet.SaveJpeg(path.Chars(), job.jpegQuality, job.progressive);
  if (!written)
    WorkerWarning(job, kSaveFailed);
  else if (job.notifier)
    job.notifier->Print(path.Chars());
  return written;
}
