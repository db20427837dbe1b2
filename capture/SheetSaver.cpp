#include "capture/SheetSaver.h"

#include <windows.h>

#include <string>

#include "base/FileHelpers.h"
#include "base/Notifier.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/WideText.h"
#include "capture/MovieJob.h"
#include "capture/SaveTurn.h"
#include "capture/WorkerObserver.h"
#include "capture/WorkerWarning.h"
#include "imaging/DibImage.h"
#include "imaging/PngWriter.h"
#include "sheet/OutputNaming.h"

namespace {

const char kPartSuffix[] = ".part";
// The most UTF-16 units one name of a path may have.
constexpr size_t kLongestName = 255;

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

// Written under another name first, then given the sheet's: a write cut short (the process
// ended, the disk full) leaves no partial sheet under the sheet's name, which a run skipping
// made sheets would take for made, and leaves an older sheet of that name as it was.
bool WriteWhole(const MovieJob& job, const DibImage& sheet, const char* path) {
  TextBuffer part;
  part.Assign(path);
  part.Append(kPartSuffix);
  // A path or a name the file system could not take with the suffix is written as it stands.
  const std::wstring wide = WideFromUtf8(part.Chars());
  const size_t name = wide.find_last_of(L"\\/");
  const size_t nameLength = name == std::wstring::npos ? wide.size() : wide.size() - name - 1;
  if (wide.size() >= MAX_PATH || nameLength > kLongestName)
    return Write(job, sheet, path);
  if (!Write(job, sheet, part.Chars()))
    return false;
  if (MoveFileExA(part.Chars(), path, MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileA(part.Chars());
  return false;
}

}  // namespace

bool SaveSheet(const MovieJob& job, const DibImage& sheet) {
  TextBuffer path;
  int32_t serialNumber = job.naming.serialNumber;
  if (job.saveTurn && !job.saveTurn->AwaitTurn(job.queueEntry, serialNumber))
    return false;
  BuildOutputPath(job.naming, serialNumber, path);

  if (job.confirmOverwrite && FileExists(path.Chars())) {
    if (!AnswerOverwrite(job, path.Chars()))
      return false;
  }

  const bool written = WriteWhole(job, sheet, path.Chars());
  if (!written)
    WorkerWarning(job, ProgramText::Get(IDS_SAVE_FAILED));
  else if (job.notifier)
    job.notifier->Print(path.Chars());
  return written;
}
