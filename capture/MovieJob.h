#pragma once
#include <windows.h>

#include <cstdint>

#include "base/TextBuffer.h"
#include "imaging/Effects.h"
#include "sheet/ImageFormat.h"
#include "sheet/OutputNaming.h"
#include "sheet/SheetLayout.h"

class Notifier;
class SaveTurn;
class WorkerObserver;

// How the overwrite question is answered: by a person, or in advance for an unattended run.
enum class OverwriteAnswer { kAsk, kYes, kNo };

// Everything the worker and the saver need for one movie, read by the user-interface thread
// before the worker starts. The worker reads no window control.
struct MovieJob {
  MovieJob() = default;
  MovieJob(const MovieJob&) = delete;
  MovieJob& operator=(const MovieJob&) = delete;

  // The movie's whole path; its folder and file name are in `naming` (a folder run names sheets
  // after them).
  TextBuffer moviePath;

  // Cell size, grid and aspect; the frame size is filled in once the movie is open.
  SheetLayoutInput layout;
  bool useTimeWindow = false;
  uint32_t timeStart = 0;
  uint32_t timeEnd = 0;
  Effect effect = Effect::kNone;
  // What a sheet may say beyond its pictures; all off gives the plain grid.
  bool stampTimes = false;  // each cell's time in its corner
  bool headerBand = false;  // a band above the grid telling what the movie is
  bool skipBlank = false;   // a nearly uniform frame gives way to the next one that is not
  // A cell every this many seconds of the time window, the rows following from its length (the
  // columns as set); 0 keeps the rows as set.
  int everySeconds = 0;

  // Naming and writing of the sheet.
  OutputNameInput naming;
  bool confirmOverwrite = false;
  OverwriteAnswer overwriteAnswer = OverwriteAnswer::kAsk;
  uint16_t jpegQuality = 0;
  uint16_t progressive = 0;
  // Where numbered sheets of several movies made at once wait for their number: the movie's
  // queue entry is asked for it; null to take naming.serialNumber as it stands.
  SaveTurn* saveTurn = nullptr;
  int32_t queueEntry = 0;

  // Warnings stay unseen (a folder run with quiet errors).
  bool quietWarnings = false;
  // Where warnings and saved paths go in an unattended run; null for boxes only.
  const Notifier* notifier = nullptr;
  // Told of the progress, and asked the overwrite question.
  WorkerObserver* observer = nullptr;
  // Signalled by the preview window once it has painted a new cell; null to just pause.
  HANDLE cellPainted = nullptr;
  // The longest the worker waits for that paint before it goes on to the next cell.
  DWORD cellPauseMs = 50;
};
