#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/ScopedEvent.h"
#include "capture/StopRequest.h"
#include "capture/WorkerObserver.h"
#include "ui/window/Window.h"

class RunCommands;
class RunEvents;

// Class name of the relay's message-only window.
constexpr char kRunRelayClassName[] = "PindyRunRelay";

// What the relay posts to its window from the worker's thread: WM_SHEET_READY (wParam width,
// lParam height), WM_SHEET_ROW (wParam the row's top in sheet pixels), WM_SHEET_CELL,
// WM_ASK_OVERWRITE (the question, answered through an event) and last WM_JOB_FINISHED (wParam 1
// when the sheet was saved, else 0). Nothing is allocated for them: a message that is never
// handled leaves nothing behind. A movie made beside the preview's (an unattended folder run
// making several at once) tells only its end: WM_SIDE_JOB_FINISHED (wParam as WM_JOB_FINISHED,
// lParam its slot).
constexpr UINT WM_JOB_FINISHED = WM_USER + 1;
constexpr UINT WM_SHEET_READY = WM_USER + 2;
constexpr UINT WM_SHEET_ROW = WM_USER + 3;
constexpr UINT WM_SHEET_CELL = WM_USER + 4;
constexpr UINT WM_ASK_OVERWRITE = WM_USER + 5;
constexpr UINT WM_SIDE_JOB_FINISHED = WM_USER + 8;

// The one way a worker's word reaches the user-interface thread: the worker's observer, which
// posts every call to a message-only window made on that thread, whose procedure hands it to
// run control's RunEvents in the order told, each once. A window that is gone, or going, takes
// no more: what is posted then, or still waits in the queue, reaches no handler. The preview's
// commands, sent to the same window, reach run control's RunCommands.
class RunEventRelay : public Window, public WorkerObserver {
 public:
  // `stopRequest` is the run's, read by a worker waiting for the overwrite answer.
  RunEventRelay(RunEvents& events,
                RunCommands& commands,
                const std::atomic<StopRequest>& stopRequest)
      : events_(events), commands_(commands), stopRequest_(stopRequest) {}
  ~RunEventRelay() override;

  // Registers the class once and makes the window on the calling thread, the one the events
  // are handled on. False when it cannot be made.
  bool Create();
  // Drops the events still waiting: their worker has been let go, and what it said is moot.
  void Discard();

  // From the worker's thread: posted to the window.
  void SheetReady(int width, int height) override;
  void RowStarted(int top) override;
  void CellLanded() override;
  // Posted however full the queue is, while the window lasts: the run ends on it.
  void Finished(bool saved) override;
  // Handed on as the others, while the worker waits for the answer or for a stop request.
  bool AllowOverwrite(const char* path) override;
  // The last word of the worker of the side job in `slot`, from its thread; posted as Finished is.
  void SideJobFinished(int slot, bool saved);

  bool OnDestroy() override;
  bool OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Whether the message could be posted.
  bool PostEvent(UINT message, WPARAM wParam, LPARAM lParam);
  // Posted however full the queue is, while the window lasts.
  void PostLastWord(UINT message, WPARAM wParam, LPARAM lParam);

  RunEvents& events_;
  RunCommands& commands_;
  const std::atomic<StopRequest>& stopRequest_;
  // The window the worker posts to: set once it exists, null as soon as it starts to go.
  std::atomic<HWND> target_{nullptr};
  // The overwrite answer, written before overwriteAnswered_ is signalled.
  int overwriteAnswer_ = 0;
  ScopedEvent overwriteAnswered_;
};
