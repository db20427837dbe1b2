#pragma once
#include <windows.h>

#include <string>

#include "PreviewTestSupport.h"
#include "app/Application.h"
#include "gtest/gtest.h"

// The program for one test: an Application of its own with the real main dialog from its
// template (hidden and not initialised, so no settings file is read) and the preview class
// registered. At the end a run still going is stopped, the windows are destroyed, the quit
// message the main dialog posts is taken, and the settings file it writes beside this program
// is put back as it was.
class AppFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void SetRunFields(const RunFields& fields);
  // Presses "作成". A box it shows needs a MessageBoxAnswerer of the caller.
  void PressCreate();
  // A command of the preview window's menu, as the menu sends it.
  void PressPreviewCommand(UINT command);

  HWND preview() const { return app.previewWindow.Hwnd(); }
  // The window the worker's word comes to.
  HWND relay() { return app.run.Relay().Hwnd(); }
  // The run is over and its window stays, with closing enabled.
  bool RunEnded() const;
  // Keeps the messages flowing until the run has ended or its window is gone.
  bool PumpUntilRunOver();

  // A worker's WM_JOB_FINISHED held back: the worker is done, but as far as this thread knows
  // its movie is still being made. Waits, handling nothing, until the finish is queued.
  bool WaitForFinishQueued();
  // Handles the waiting messages one by one until a WM_JOB_FINISHED has been handled.
  bool HandleThroughFinish();
  // Handles every waiting message but WM_JOB_FINISHED.
  void HandleAllButFinish();

  Application app;

 private:
  std::string SettingsPath() const;

  std::string settingsBefore_;
  // A run was started, so a worker may still be busy at the end of the test.
  bool runStarted_ = false;
};
