#pragma once
#include <windows.h>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/MainDialog.h"
#include "app/PreviewWindow.h"
#include "app/RunControl.h"
#include "base/Notifier.h"
#include "capture/MovieSourceFactory.h"

// Name of the mutex that keeps a second copy of the program from running.
constexpr const char kSingleInstanceMutexName[] = "*Pindarel*";

// The program: owns the settings, the main dialog, the preview window and the run, and hands
// each of them what it needs. WinMain makes one; tests make their own.
class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Common controls and the single-instance check: true when the program may run; false when
  // another copy holds the mutex or it cannot be made. A null name skips the check.
  static bool Initialize(const char* mutexName);
  // Creates and initialises the main dialog and applies the command line's movie path (quotes
  // allowed; empty for none). False when the main dialog cannot be made.
  bool Open(const char* arguments);
  // The same for a parsed command line. An unattended one sends every message to the standard
  // streams, fills the dialog from the switches and starts the run at once, as the create button
  // would; the program then ends when the run ends.
  bool Open(const CommandLineOptions& options);
  // Runs until WM_QUIT (or a failed GetMessageA); returns the quit code.
  int RunMessageLoop();

  // The preview window's class, which runs make their windows of.
  static void RegisterWindowClasses();

  AppSettingsBlock settings;
  Notifier notifier;
  MovieSourceFactory sources;
  MainDialog mainDialog;
  PreviewWindow previewWindow;
  // Last, so it goes first: a worker still running is stopped and waited for while the windows
  // it tells its progress to still exist.
  RunControl run;
};
