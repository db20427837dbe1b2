#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/ExclusiveLock.h"

// A message box as it stood on the screen, read from the real box.
struct MessageBoxSeen {
  std::string text;
  std::string caption;
  HWND owner = nullptr;
  DWORD threadId = 0;               // the thread that showed it
  HICON icon = nullptr;             // compare with LoadIcon(nullptr, IDI_...)
  std::vector<int> buttons;         // ids of the visible buttons, in creation order
  bool ownerEnabled = false;        // while the box was up
  std::vector<bool> probesEnabled;  // one per probe window, while the box was up
};

// Watches every thread of this process for message boxes, reads each one and presses `answer`
// on it (IDOK, IDYES, IDNO...), or its first button when it has no such button. Start it before
// the call that may show boxes and take the list with Stop() after that call returned: every box
// shown meanwhile has been read and answered. Probe windows tell modality: a task-modal box
// without owner disables its thread's windows. A message box is a visible dialog without menu
// that holds a static 0xFFFF; keep other such dialogs hidden while an answerer runs.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int answer, std::vector<HWND> probes = {});
  ~MessageBoxAnswerer();
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  std::vector<MessageBoxSeen> Stop();

 private:
  void Run();
  void Answer(HWND box);

  int answer_;
  std::vector<HWND> probes_;
  std::atomic<bool> stop_{false};
  ExclusiveLock lock_;
  std::vector<MessageBoxSeen> seen_;
  std::vector<HWND> answered_;
  std::thread thread_;
};

// The caption the system gives a message box asked for without one.
std::string DefaultMessageBoxCaption();
