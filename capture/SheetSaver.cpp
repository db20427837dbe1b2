#include "capture/SheetSaver.h"

#include <windows.h>

#include "base/FileHelpers.h"
#include "base/Notifier.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "capture/MovieJob.h"
#include "capture/WorkerObserver.h"
#include "capture/WorkerWarning.h"
#include "imaging/DibImage.h"
#include "imaging/PngWriter.h"
#include "sheet/OutputNaming.h"

namespace {

// The overwrite question's answer: asked of a person through the observer, or given before an
// unattended run.
bool AnswerOverwrite(const MovieJob& job, const char* path) {
  switch (job.overwriteAnswer) {
    case OverwriteAnswer::kYes:
      return true;
    case OverwriteAnswer::kNo:
      if (job.notifier)
        job.notifier->Warn(ProgramText::Get(IDS_NOT_OVERWRITTEN), path);
      return false;
    case OverwriteAnswer::kAsk:
    default:
      return job.observer && job.observer->AllowOverwrite(path);
  }
}

bool Write(const MovieJob& job, const DibImage& sheet, const char* path) {
  switch (job.naming.format) {
    case ImageFormat::kBmp:
      return sheet.SaveBmp(path);
    case ImageFormat::kPng:
      return PngWriter::Write(sheet, path);
    case ImageFormat::kJpeg:
      break;
  }
  return sheet.SaveJpeg(path, job.jpegQuality, job.progressive);
}

}  // namespace

bool SaveSheet(const MovieJob& job, const DibImage& sheet) {
  TextBuffer path;
  BuildOutputPath(job.naming, path);

  if (job.confirmOverwrite && FileExists(path.Chars())) {
    if (!AnswerOverwrite(job, path.Chars()))
      return false;
  }

  const bool written = Write(job, sheet, path.Chars());
  if (!written)
    WorkerWarning(job, ProgramText::Get(IDS_SAVE_FAILED));
  else if (job.notifier)
    job.notifier->Print(path.Chars());
  return written;
}
