/*
 * Shared support for the preview tests. It brings the main dialog and the preview class into a
 * known state, pumps messages until a condition holds, and reads menu states and recorded warning
 * boxes. Much of it works on process-wide objects, TheMainDialog, ThePreviewWindow and
 * AppSettings, which outlive a single test. SavedRunState and DestroyLeftoverPreview keep one
 * test's changes to them from reaching the next.
 */
#include "PreviewTestSupport.h"

#include "app/AppSettings.h"
#include "app/MainDialog.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "sheet/PreviewWindow.h"

// "ﾌｧｲﾙが一つもありません"
const char kNoFiles[] =
    "\xCC\xA7\xB2\xD9\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "動画ﾌｧｲﾙが一つもありません"
const char kNoMovies[] =
    "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9\x82\xAA\x88\xEA\x82\xC2\x82\xE0\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";
// "中止(&S)"
const char kStopText[] = "\x92\x86\x8E\x7E(&S)";
// "全て中止(&A)"
const char kStopAllText[] = "\x91\x53\x82\xC4\x92\x86\x8E\x7E(&A)";
// "閉じる(&C)"
const char kCloseText[] = "\x95\xC2\x82\xB6\x82\xE9(&C)";

// Does nothing while the dialog lives, and makes a new one if the stored handle is null or stale.
// A failed ASSERT leaves just this helper, so the calling test runs on.
void EnsureMainDialog() {
  if (TheMainDialog.hwnd && IsWindow(TheMainDialog.hwnd))
    return;
  ASSERT_EQ(1, TheMainDialog.CreateModeless(IDD_MAIN, nullptr));
  TheMainDialog.Show(SW_HIDE);
}

void SetRunFields(const RunFields& fields) {
  EnsureMainDialog();
  MainDialog& dialog = TheMainDialog;
  // Both buttons of each pair are written, one checked and one cleared, so no choice survives from
  // an earlier test.
  dialog.CheckButton(IDC_MAIN_FILE_MODE, fields.folderMode ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_FOLDER_MODE, fields.folderMode ? BST_CHECKED : BST_UNCHECKED);
  dialog.SetItemText(IDC_MAIN_INPUT_PATH, fields.input.c_str());
  dialog.SetItemText(IDC_MAIN_OUTPUT_FOLDER, fields.outputFolder.c_str());
  dialog.SetItemText(IDC_MAIN_IMAGE_NAME, fields.imageName.c_str());
  dialog.SetItemInt(IDC_MAIN_WIDTH, static_cast<UINT>(fields.width), 0);
  dialog.SetItemInt(IDC_MAIN_HEIGHT, static_cast<UINT>(fields.height), 0);
  dialog.CheckButton(IDC_MAIN_SIZE_PIXELS, fields.percent ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_SIZE_PERCENT, fields.percent ? BST_CHECKED : BST_UNCHECKED);
  // Keep-aspect and, below, the time range have no entry in RunFields; they are switched off for
  // each run.
  dialog.CheckButton(IDC_MAIN_KEEP_ASPECT, BST_UNCHECKED);
  dialog.SetItemInt(IDC_MAIN_COLUMNS, static_cast<UINT>(fields.columns), 0);
  dialog.SetItemInt(IDC_MAIN_ROWS, static_cast<UINT>(fields.rows), 0);
  dialog.CheckButton(IDC_MAIN_BMP, fields.jpeg ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(IDC_MAIN_JPEG, fields.jpeg ? BST_CHECKED : BST_UNCHECKED);
  dialog.CheckButton(IDC_MAIN_TIME_ENABLE, BST_UNCHECKED);
}

void EnsurePreviewClass() {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof(existing);
  // Asks the system instead of keeping a flag, so the class is registered again after a test has
  // unregistered it.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), kPreviewClassName, &existing))
    return;
  ASSERT_NE(0, PreviewWindow::RegisterPreviewClass());
}

// The condition is tested before the clock, so a result that is already there succeeds even with a
// timeout of 0. The unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to
// 0x10 is 0x20, or 32 ms.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs)
      return done();
    // Wakes on input or after 20 ms, so a change made by another thread is noticed without a
    // message. The wait can overrun timeoutMs by one pass.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpMessages();
  }
  return true;
}

// A null extension list is stored as "", since a std::string cannot be built from null.
SavedRunState::SavedRunState()
    : optionFlags_(AppSettings.OptionFlags),
      dirFlag_(AppSettings.Dir_Flag),
      dirExFlag_(AppSettings.Dir_ExFlag),
      dirCol_(AppSettings.Dir_Col),
      dirStartNo_(AppSettings.Dir_StartNo),
      prevWndW_(AppSettings.PrevWndW),
      prevWndH_(AppSettings.PrevWndH),
      dirExtName_(AppSettings.Dir_ExtName.Chars() ? AppSettings.Dir_ExtName.Chars() : "") {}

// Must mirror the constructor. FolderRun, StopRequest and the queue position are not covered, so
// fixtures reset those they need.
SavedRunState::~SavedRunState() {
  AppSettings.OptionFlags = optionFlags_;
  AppSettings.Dir_Flag = dirFlag_;
  AppSettings.Dir_ExFlag = dirExFlag_;
  AppSettings.Dir_Col = dirCol_;
  AppSettings.Dir_StartNo = dirStartNo_;
  AppSettings.PrevWndW = prevWndW_;
  AppSettings.PrevWndH = prevWndH_;
  AppSettings.Dir_ExtName.Assign(dirExtName_.c_str());
}

void DestroyLeftoverPreview() {
  if (ThePreviewWindow.hwnd && IsWindow(ThePreviewWindow.hwnd))
    DestroyWindow(ThePreviewWindow.hwnd);
  // Handles messages still waiting after the destruction, before the next test starts.
  PumpMessages();
}

int CommandState(HMENU menu, UINT command) {
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  // Has to come before the mask: -1 has all bits set and would otherwise read as grayed and
  // disabled.
  if (state == static_cast<UINT>(-1))
    return -1;
  return static_cast<int>(state & (MF_GRAYED | MF_DISABLED));
}

// An exact comparison, so a missing command (-1) or one with both bits set (3) does not count as
// grayed.
bool IsGrayed(HMENU menu, UINT command) {
  return CommandState(menu, command) == MF_GRAYED;
}

void ExpectWarningBox(const MessageBoxSeen& box, const char* text) {
  EXPECT_EQ(text, box.text);
  static const std::string defaultCaption = DefaultMessageBoxCaption();
  EXPECT_EQ(defaultCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  // Every probe has to be disabled; with an empty list the loop checks nothing.
  for (size_t i = 0; i < box.probesEnabled.size(); ++i)
    EXPECT_FALSE(box.probesEnabled[i]) << "probe " << i << " stayed enabled: not task-modal";
}
