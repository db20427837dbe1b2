/*
 * Gives tests a real main dialog and preview window and control over when a run's messages are
 * handled. SetUp creates the hidden dialog, a test fills it with SetRunFields and starts a run
 * with PressCreate, and TearDown ends what is left and puts the settings file back. A test can
 * pump straight to the end with PumpUntilRunOver, or take WM_JOB_FINISHED apart from the other
 * messages: wait until it is queued, handle everything else, or handle messages up to and
 * including it.
 */
#include "AppFixture.h"

#include "app/AppSettings.h"
#include "app/RunEventRelay.h"
#include "app/SettingsFile.h"
#include "capture/StopRequest.h"
#include "resources/resource.h"

namespace {
constexpr DWORD kWaitSliceMs = 10;
}  // namespace

void AppFixture::SetUp() {
  // Read before any window exists, so TearDown can restore the file as the test found it;
  // kMissingFile stands for no file at all.
  settingsBefore_ = ReadWholeFile(SettingsPath(), kMissingFile);
  EnsurePreviewClass();
  ASSERT_EQ(1, app.mainDialog.CreateModeless(IDD_MAIN, nullptr));
  app.mainDialog.Show(SW_HIDE);
  // What a missing settings file gives.
  app.settings.PrevWndW = kDefaultPrevWndW;
  app.settings.PrevWndH = kDefaultPrevWndH;
  app.settings.Dir_ExtName.Assign(kDefaultDirExtName);
}

void AppFixture::TearDown() {
  // A run still going is stopped and pumped to its end before its windows are destroyed. The
  // answerer is there for boxes that would otherwise hold up the pumping.
  if (runStarted_ && preview() && !RunEnded()) {
    MessageBoxAnswerer answerer(IDOK);
    PressPreviewCommand(IDM_PREVIEW_STOP_ALL);
    PumpUntilRunOver();
    answerer.Stop();
  }
  if (preview())
    app.previewWindow.Destroy();
  if (app.mainDialog.Hwnd())
    app.mainDialog.Destroy();
  // The main dialog ends the program as it goes.
  MSG message;
  // A WM_QUIT left in this thread's queue would reach the message loop of the next test.
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (settingsBefore_ == kMissingFile)
    DeleteFileA(SettingsPath().c_str());
  else
    WriteWholeFile(SettingsPath(), settingsBefore_);
}

std::string AppFixture::SettingsPath() const {
  return TestProgramFolder() + "\\" + kSettingsFileName;
}

// Both buttons of a pair are set each time, so no choice survives from an earlier call.
// Keep-aspect, PNG and the time window are switched off whatever the fields say.
void AppFixture::SetRunFields(const RunFields& fields) {
  MainDialog& dialog = app.mainDialog;
  dialog.CheckButton(IDC_MAIN_FILE_MODE, fields.folderMode ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_FOLDER_MODE, fields.folderMode ? BST_CHECKED : BST_UNCHECKED);
  dialog.SetItemText(IDC_MAIN_INPUT_PATH, fields.input.c_str());
  dialog.SetItemText(IDC_MAIN_OUTPUT_FOLDER, fields.outputFolder.c_str());
  dialog.SetItemText(IDC_MAIN_IMAGE_NAME, fields.imageName.c_str());
  dialog.SetItemInt(IDC_MAIN_WIDTH, static_cast<UINT>(fields.width), 0);
  dialog.SetItemInt(IDC_MAIN_HEIGHT, static_cast<UINT>(fields.height), 0);
  dialog.CheckButton(IDC_MAIN_SIZE_PIXELS, fields.percent ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_SIZE_PERCENT, fields.percent ? BST_CHECKED : BST_UNCHECKED);
  dialog.CheckButton(IDC_MAIN_KEEP_ASPECT, BST_UNCHECKED);
  dialog.SetItemInt(IDC_MAIN_COLUMNS, static_cast<UINT>(fields.columns), 0);
  dialog.SetItemInt(IDC_MAIN_ROWS, static_cast<UINT>(fields.rows), 0);
  dialog.CheckButton(IDC_MAIN_BMP, fields.jpeg ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_JPEG, fields.jpeg ? BST_CHECKED : BST_UNCHECKED);
  dialog.CheckButton(IDC_MAIN_PNG, BST_UNCHECKED);
  dialog.CheckButton(IDC_MAIN_TIME_ENABLE, BST_UNCHECKED);
}

void AppFixture::PressCreate() {
  SendMessageA(app.mainDialog.Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_CREATE, BN_CLICKED), 0);
  // The message was sent, not posted, so the command has been handled by now. Without a preview no
  // run began, and TearDown has nothing to stop.
  if (preview())
    runStarted_ = true;
}

void AppFixture::PressPreviewCommand(UINT command) {
  SendMessageA(preview(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

bool AppFixture::RunEnded() const {
  // The preview's Close command being enabled marks the end. A run that destroyed its preview
  // gives false here, which is why PumpUntilRunOver tests for that case first.
  return preview() && CommandState(GetMenu(preview()), IDM_PREVIEW_CLOSE) == MF_ENABLED;
}

bool AppFixture::PumpUntilRunOver() {
  return PumpUntil([this] { return !preview() || RunEnded(); }, kRunTimeoutMs);
}

bool AppFixture::WaitForFinishQueued() {
  const DWORD start = GetTickCount();
  MSG message;
  // The message is only looked at and stays queued for the test to handle later. Posted messages
  // are not dispatched here, but peeking still lets calls sent from other threads through, so a
  // worker waiting on a window can go on.
  while (!PeekMessageA(&message, relay(), WM_JOB_FINISHED, WM_JOB_FINISHED, PM_NOREMOVE)) {
    if (GetTickCount() - start > kRunTimeoutMs)
      return false;
    Sleep(kWaitSliceMs);
  }
  return true;
}

bool AppFixture::HandleThroughFinish() {
  const HWND window = relay();
  const DWORD start = GetTickCount();
  MSG message;
  for (;;) {
    // The time limit is checked only when the queue is empty; the wait then ends early if a
    // message arrives.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (GetTickCount() - start > kRunTimeoutMs)
        return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMs, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    // Compared after the dispatch, so the finish has been handled in full when this returns true.
    if (message.message == WM_JOB_FINISHED && message.hwnd == window)
      return true;
  }
}

void AppFixture::HandleAllButFinish() {
  MSG message;
  for (;;) {
    // Two ranges, one on each side of WM_JOB_FINISHED, leave that message in the queue. The loop
    // ends once neither range holds a message.
    if (!PeekMessageA(&message, nullptr, 0, WM_JOB_FINISHED - 1, PM_REMOVE) &&
        !PeekMessageA(&message, nullptr, WM_JOB_FINISHED + 1, ~0u, PM_REMOVE))
      return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
