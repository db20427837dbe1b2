/*
 * Turns a sheet into an image file: the job's naming fields give the path, an existing file there
 * may need a yes first, and the job's format picks the writer. A written file has its path printed
 * through the notifier, if there is one, and a failed write raises a warning. A refused overwrite
 * ends the save before the writer is reached.
 */
#include "capture/SheetSaver.h"

#include <windows.h>

#include "base/FileHelpers.h"
#include "base/Notifier.h"
#include "base/TextBuffer.h"
#include "capture/MovieJob.h"
#include "capture/WorkerObserver.h"
#include "capture/WorkerWarning.h"
#include "imaging/DibImage.h"
#include "imaging/PngWriter.h"
#include "sheet/OutputNaming.h"

namespace {

const char kSaveFailed[] = "画像の保存に失敗";
const char kNotOverwritten[] = "ファイルが存在するため保存しませんでした";

// The overwrite question's answer: asked of a person through the observer, or given before an
// unattended run.
bool AnswerOverwrite(const MovieJob& job, const char* path) {
  switch (job.overwriteAnswer) {
    case OverwriteAnswer::Yes:
      return true;
    case OverwriteAnswer::No:
      if (job.notifier)
        job.notifier->Warn(kNotOverwritten, path);
      return false;
    case OverwriteAnswer::Ask:
    default:
      // Without an observer there is nobody to ask, which counts as a no, so the existing file
      // stays.
      return job.observer && job.observer->AllowOverwrite(path);
  }
}

bool Write(const MovieJob& job, const DibImage& sheet, const char* path) {
  switch (job.format) {
    case ImageFormat::kBmp:
      return sheet.SaveBmp(path);
    case ImageFormat::kPng:
      return PngWriter::Write(sheet, path);
    case ImageFormat::kJpeg:
      break;
  }
  // JPEG is also the fallback for a format value outside the three cases.
  return sheet.SaveJpeg(path, job.jpegQuality, job.progressive);
}

}  // namespace

bool SaveSheet(const MovieJob& job, const DibImage& sheet) {
  OutputNameInput input;
  input.outputFolder = job.outputFolder.Chars();
  input.imageName = job.imageName.Chars();
  input.format = job.format;
  input.folderRun = job.folderRun;
  input.dirFlag = job.dirFlag;
  input.dirExFlag = job.dirExFlag;
  input.dirCol = job.dirCol;
  input.serialNumber = job.serialNumber;
  input.movieFolder = job.movieFolder.Chars();
  input.movieName = job.movieName.Chars();

  TextBuffer path;
  BuildOutputPath(input, path);

  // Without confirmOverwrite the path goes to the writer unchecked, whether or not a file exists
  // there.
  if (job.confirmOverwrite && FileExists(path.Chars())) {
    if (!AnswerOverwrite(job, path.Chars()))
      return false;
  }

  const bool written = Write(job, sheet, path.Chars());
  if (!written)
    WorkerWarning(job, kSaveFailed);
  else if (job.notifier)
    job.notifier->Print(path.Chars());
  return written;
}
