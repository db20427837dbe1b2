#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/NumberedSaves.h"
#include "app/QueueOrderedOutput.h"
#include "app/RunCommands.h"
#include "app/RunEventRelay.h"
#include "app/RunEvents.h"
#include "app/SideJob.h"
#include "base/FileHelpers.h"
#include "base/ScopedEvent.h"
#include "capture/CaptureWorker.h"
#include "capture/FrameSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "capture/StopRequest.h"
#include "ui/controls/ListBoxCtl.h"

struct AppSettingsBlock;
class FrameSourceFactory;
class Notifier;
class RunHost;
class RunView;

// Control id of the hidden list box of a folder run.
constexpr int kBatchQueueId = 5000;

// One run, from the create button to the last sheet: owns the run's state (the queue of a
// folder run, its index and serial number, the stop request, the sheet, the frame source, the
// current movie's job and its worker) and starts one capture worker per movie. Lives on the
// user-interface thread; the worker gets the job, the sheet, the source and the stop request,
// and is waited for before any of them changes. It knows the windows only as the host runs start
// from and the view that shows them; its frame sources come from the factory. The worker tells
// its progress to run control's relay, which hands it to run control on this thread (RunEvents);
// run control then tells the view what to show.
class RunControl : public RunCommands, public RunEvents {
 public:
  RunControl(AppSettingsBlock& settings,
             RunHost& host,
             RunView& view,
             FrameSourceFactory& sources,
             const Notifier& notifier);
  // A worker still running is asked to stop and waited for.
  virtual ~RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Validates the main dialog's fields, creates the preview window, fills the queue of a folder
  // run, hides the main dialog, shows the preview window and starts the first worker. Nothing
  // happens after a failed validation or a failed window creation, or while a run goes on. An
  // unattended run that cannot start ends the program.
  void Start();
  // How an unattended run answers the overwrite question.
  void AnswerOverwriteWith(OverwriteAnswer answer) { overwriteAnswer_ = answer; }
  // How many movies an unattended folder run makes at once: 0 for as many as the cores and the
  // memory allow. A person's runs, and runs that skip numbered sheets made before, make one at a
  // time.
  void UseJobs(int jobs) { jobsAsked_ = jobs; }
  // The movies the current run makes at once; 1 but in an unattended folder run.
  int Jobs() const { return jobs_; }
  // The most movies the current run has been making at the same time.
  int MostMoviesAtOnce() const { return mostAtOnce_; }
  // What the program ends with: kExitEverySheetSaved for a person's session; for an unattended
  // run, whether it saved a sheet and no sheet failed.
  int ExitCode() const;
  // The preview's stop commands: StopRequest::kCurrentMovie or StopRequest::kAll.
  void RequestStop(::StopRequest request) override;
  // The view's window is going: a worker still running is stopped and waited for, the queue goes
  // with the window, the sheet and the source are freed and the host shows again (or, after an
  // unattended run, the program ends).
  void OnPreviewDestroyed() override;

  // The worker's word, from the relay: the view is told what to show.
  void OnSheetReady(int width, int height) override;
  void OnRowStarted(int top) override;
  // Painted at once, then the worker, waiting for it, goes on.
  void OnCellLanded() override;
  // Asked in a box owned by the view's window.
  bool OnOverwriteAsked() override;
  // The worker's end: the next movie of a folder run, or the end of the run.
  void OnJobFinished(bool saved) override;
  // A side job's end: its next movie, or, once nothing is left for anyone, the end of the run.
  void OnSideJobFinished(int slot, bool saved) override;

  ::StopRequest StopRequest() const { return stopRequest_.load(std::memory_order_relaxed); }
  bool FolderRun() const { return folderRun_; }
  int32_t QueueIndex() const { return queueIndex_; }
  int32_t SerialNumber() const { return serialNumber_; }
  int QueuedMovieCount() const;
  // The queue entry `index`, empty when there is none.
  void QueuedMovie(int index, TextBuffer& name);
  const MovieJob& CurrentJob() const { return job_; }
  SheetCanvas& Sheet() { return sheet_; }
  // What the worker waits on after every cell.
  HANDLE CellPaintedEvent() const { return cellPainted_.Handle(); }
  // What every worker tells its progress to.
  RunEventRelay& Relay() { return relay_; }

 private:
  // Makes the queue under the preview window and queues the files of the movie folder whose
  // extension is in Dir_ExtName. True when at least one movie was queued; otherwise a warning
  // was shown.
  bool FillBatchQueue();
  // Queues the movies of `folder` as `relative` plus their names, and with Recurse those of its
  // subfolders, each folder once; false when the folder cannot be searched.
  bool QueueFolder(const char* folder,
                   const std::string& relative,
                   const TextBuffer& extensions,
                   std::set<FolderIdentity>& visited,
                   int depth);
  // Start's steps; false when nothing started.
  bool Begin();
  void DestroyBatchQueue();
  // Reads the next movie's job and starts a worker on it; false when no thread could be had.
  bool StartWorker();
  // StartWorker in two steps: the job read and the window titled, then the worker made and started.
  // False when every movie left was skipped: nothing is to be started.
  bool PrepareWorker();
  // Takes the next queue entry nobody has taken for `job` and reads the job of it; false when
  // none is left. With SkipExisting, steps past the movies whose sheet's path exists already,
  // decided by the path alone, before a movie is opened.
  bool TakeEntry(MovieJob& job, int32_t& entry);
  bool LaunchWorker();
  // How many movies the run just queued makes at once.
  int ChooseJobs();
  // Whether two movies of the queue would have the same sheet: made at once, they would race
  // for the file, so such a run makes one at a time, as the sheets always were made.
  bool QueueSharesASheet();
  // The side jobs of a run making several movies at once, each started on the next movie.
  void StartSideJobs();
  // The next movie for `side`; false when none is left or no thread could be had.
  bool StartSideJob(SideJob& side);
  bool SideJobsBusy() const;
  void NoteMoviesAtOnce();
  // Stops every side job, waits for them and lets them go; a movie they had not finished counts
  // as not made.
  void StopSideJobs();
  // Ends the run once no worker is left.
  void EndRunIfIdle();
  // Asks a worker still running to stop everything, waits for it and lets it go, with what it
  // said that is still waiting.
  void StopWorker();
  // Starts the worker; when no thread can be had, the run ends as a stop of all would end it.
  void StartWorkerOrEndRun();
  // The job of the queue entry `entry` (or of the file run, `entry` 0) from the host's fields and
  // the settings.
  void ReadJob(MovieJob& job, int32_t entry);
  // The run is over: the window may be closed, the stop commands mean nothing any more.
  void EndRun();

  AppSettingsBlock& settings_;
  RunHost& host_;
  RunView& view_;
  FrameSourceFactory& sources_;
  const Notifier& notifier_;
  OverwriteAnswer overwriteAnswer_ = OverwriteAnswer::kAsk;
  // Sheets of this program's life, for the exit code.
  int savedSheets_ = 0;
  int failedSheets_ = 0;
  // Movies of this run left out because their sheet was there already.
  int skippedSheets_ = 0;

  // Written by the user-interface thread, read by the worker before every cell; relaxed loads
  // and stores are enough, the worker only has to see a change by its next cell.
  std::atomic<::StopRequest> stopRequest_{::StopRequest::kNone};
  bool folderRun_ = false;
  int jobsAsked_ = 0;
  int jobs_ = 1;
  int mostAtOnce_ = 0;
  // The cores each movie may use when several are made at once.
  int coresPerJob_ = 0;
  // The preview's movie: the queue entry its worker makes.
  int32_t queueIndex_ = 0;
  // The first queue entry no worker has taken.
  int32_t nextEntry_ = 0;
  int32_t serialNumber_ = 0;
  // The movies of a folder run, sorted by the list box itself; a window only during one.
  ListBoxCtl batchQueue_;
  SheetCanvas sheet_;
  ScopedEvent cellPainted_;
  // Made with run control, on its thread; goes after the worker.
  RunEventRelay relay_;
  // Written only between workers.
  MovieJob job_;
  // Made for a run, freed after it.
  std::unique_ptr<FrameSource> source_;
  // The current movie's; none between movies.
  std::unique_ptr<CaptureWorker> worker_;
  // The messages of the movies of a run making several at once, in queue order.
  QueueOrderedOutput output_;
  // The numbers of their sheets, when the sheets are numbered.
  NumberedSaves numbered_;
  // Last: they write to the relay and the output, and are waited for before those go.
  std::vector<std::unique_ptr<SideJob>> sideJobs_;
};
