#include "app/RunEventRelay.h"

#include "app/PreviewCommands.h"
#include "app/RunCommands.h"
#include "app/RunEvents.h"
#include "capture/StopRequest.h"

namespace {

// How often a worker waiting for the overwrite answer looks for a stop request, and how long a
// worker's last word waits for room in a full message queue before it tries again.
constexpr DWORD kAnswerPollMs = 50;
constexpr DWORD kFullQueueRetryMs = 10;

}  // namespace

RunEventRelay::~RunEventRelay() {
  // Before the window goes: a late post finds no window rather than a dying one.
  target_.store(nullptr);
}

bool RunEventRelay::Create() {
  if (Hwnd())
    return true;
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), kRunRelayClassName, &existing) &&
      !RegisterWindowClass(kRunRelayClassName, nullptr, nullptr, nullptr, nullptr, nullptr, 0))
    return false;
  if (!Window::Create(0, kRunRelayClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr))
    return false;
  target_.store(Hwnd());
  return true;
}

void RunEventRelay::Discard() {
  if (!Hwnd())
    return;
  MSG message;
  while (PeekMessageA(&message, Hwnd(), WM_JOB_FINISHED, WM_ASK_OVERWRITE, PM_REMOVE)) {
  }
}

bool RunEventRelay::PostEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window would make this a message to the worker's own thread.
  const HWND target = target_.load();
  return target && PostMessageA(target, message, wParam, lParam);
}

void RunEventRelay::SheetReady(int width, int height) {
  PostEvent(WM_SHEET_READY, static_cast<WPARAM>(width), height);
}

void RunEventRelay::RowStarted(int top) {
  PostEvent(WM_SHEET_ROW, static_cast<WPARAM>(top), 0);
}

void RunEventRelay::CellLanded() {
  PostEvent(WM_SHEET_CELL, 0, 0);
}

void RunEventRelay::Finished(bool saved) {
  PostLastWord(WM_JOB_FINISHED, saved ? 1 : 0, 0);
}

void RunEventRelay::SideJobFinished(int slot, bool saved) {
  PostLastWord(WM_SIDE_JOB_FINISHED, saved ? 1 : 0, slot);
}

void RunEventRelay::PostLastWord(UINT message, WPARAM wParam, LPARAM lParam) {
  // A full queue empties as the user-interface thread handles its messages.
  while (!PostEvent(message, wParam, lParam)) {
    const HWND target = target_.load();
    if (!target || !IsWindow(target))
      return;
    Sleep(kFullQueueRetryMs);
  }
}

bool RunEventRelay::AllowOverwrite(const char*) {
  ResetEvent(overwriteAnswered_.Handle());
  if (!PostEvent(WM_ASK_OVERWRITE, 0, 0))
    return false;
  for (;;) {
    if (WaitForSingleObject(overwriteAnswered_.Handle(), kAnswerPollMs) == WAIT_OBJECT_0)
      return overwriteAnswer_ != 0;
    if (stopRequest_.load(std::memory_order_relaxed) != StopRequest::kNone)
      return false;
  }
}

bool RunEventRelay::OnDestroy() {
  target_.store(nullptr);
  return true;
}

bool RunEventRelay::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHEET_READY:
      events_.OnSheetReady(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case WM_SHEET_ROW:
      events_.OnRowStarted(static_cast<int>(wParam));
      return true;
    case WM_SHEET_CELL:
      events_.OnCellLanded();
      return true;
    case WM_ASK_OVERWRITE:
      overwriteAnswer_ = events_.OnOverwriteAsked() ? 1 : 0;
      SetEvent(overwriteAnswered_.Handle());
      return true;
    case WM_JOB_FINISHED:
      events_.OnJobFinished(wParam != 0);
      return true;
    case WM_SIDE_JOB_FINISHED:
      events_.OnSideJobFinished(static_cast<int>(lParam), wParam != 0);
      return true;
    case WM_RUN_STOP:
      commands_.RequestStop(static_cast<StopRequest>(wParam));
      return true;
    case WM_PREVIEW_GONE:
      commands_.OnPreviewDestroyed();
      return true;
    default:
      return false;
  }
}
