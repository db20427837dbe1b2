/*
 * Takes pictures of the program's dialogs and menus, each put into a filled-in state first, under
 * fixed names. The expectations tell that a picture was taken, not that it looks right. The Fill
 * functions send the controls their contents directly, without the program's own dialog code. A
 * popup menu holds the thread in its own loop until it closes, so ShootPopup passes the name and
 * owner to a timer callback through globals and reads the result back from a third.
 */
#include <windows.h>

#include <commctrl.h>

#include "DialogWindow.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/common/ProgramTexts.h"
#include "tests/common/Screenshots.h"

namespace {

constexpr UINT_PTR kMenuTimer = 1;
constexpr UINT kMenuTimerMs = 300;
// UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so this is 1 to
// 255. TBM_SETRANGE below has them the other way round.
constexpr LPARAM kColumnsAndRowsRange = MAKELPARAM(255, 1);
constexpr int kQualityMin = 1;
constexpr int kQualityMax = 100;
constexpr int kQualityTicStep = 10;
constexpr int kQuality = 85;

RECT Around(HWND window) {
  return AroundWindow(window);
}

RECT Union(const RECT& a, const RECT& b) {
  RECT both = {};
  UnionRect(&both, &a, &b);
  return both;
}

void SetText(HWND dialog, int id, const char* text) {
  SetDlgItemTextA(dialog, id, text);
}

void Check(HWND dialog, int id) {
  CheckDlgButton(dialog, id, BST_CHECKED);
}

// The popup menu's picture is taken from a timer inside the menu's own loop.
const char* g_menuShotName = nullptr;
HWND g_menuOwner = nullptr;
// Reset to 0 for each popup, so a menu that closes before the timer fires counts as a failure.
int g_menuShotTaken = 0;

void CALLBACK ShootOpenMenu(HWND owner, UINT, UINT_PTR timer, DWORD) {
  // A window timer repeats until it is killed; stopping it first gives one picture per popup.
  KillTimer(owner, timer);
  RECT area = Around(g_menuOwner);
  // "#32768" is the system's window class for popup menus. If none is found, the picture shows the
  // owner alone.
  HWND popup = FindWindowA("#32768", nullptr);
  if (popup)
    area = Union(area, Around(popup));
  g_menuShotTaken = TakeScreenshot(g_menuShotName, area);
  // Closes the menu, which lets TrackPopupMenu in ShootPopup return.
  EndMenu();
}

// Opens popup `index` of the owner's menu bar below its bar item, as a click on it would.
int ShootPopup(HWND owner, int index, const char* name) {
  HMENU bar = GetMenu(owner);
  RECT item = {};
  // The rectangle comes in screen coordinates, which is what TrackPopupMenu expects.
  GetMenuItemRect(owner, bar, index, &item);
  g_menuShotName = name;
  g_menuOwner = owner;
  g_menuShotTaken = 0;
  SetForegroundWindow(owner);
  // Must be set before the menu opens: TrackPopupMenu does not return until the menu closes, and
  // its loop is what delivers the timer.
  SetTimer(owner, kMenuTimer, kMenuTimerMs, ShootOpenMenu);
  // With TPM_RETURNCMD a chosen command is returned, here ignored, instead of being sent to the
  // owner as WM_COMMAND.
  TrackPopupMenu(GetSubMenu(bar, index), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, item.left,
                 item.bottom, 0, owner, nullptr);
  return g_menuShotTaken;
}

void FillMainDialog(HWND dialog) {
  Check(dialog, IDC_MAIN_FILE_MODE);
  Check(dialog, IDC_MAIN_JPEG);
  Check(dialog, IDC_MAIN_SIZE_PIXELS);
  Check(dialog, IDC_MAIN_KEEP_ASPECT);
  SetText(dialog, IDC_MAIN_INPUT_PATH, "C:\\動画\\clip.avi");  // C:\動画\clip.avi
  SetText(dialog, IDC_MAIN_OUTPUT_FOLDER, "C:\\動画");         // C:\動画
  SetText(dialog, IDC_MAIN_IMAGE_NAME, "clip");
  SetText(dialog, IDC_MAIN_WIDTH, "160");
  SetText(dialog, IDC_MAIN_HEIGHT, "120");
  SendDlgItemMessageA(dialog, IDC_MAIN_COLUMNS_SPIN, UDM_SETRANGE, 0, kColumnsAndRowsRange);
  SendDlgItemMessageA(dialog, IDC_MAIN_ROWS_SPIN, UDM_SETRANGE, 0, kColumnsAndRowsRange);
  SetText(dialog, IDC_MAIN_COLUMNS, "4");
  SetText(dialog, IDC_MAIN_ROWS, "5");
  for (const char* effect : kEffectNames)
    SendDlgItemMessageA(dialog, IDC_MAIN_EFFECT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(effect));
  SendDlgItemMessageA(dialog, IDC_MAIN_EFFECT, CB_SETCURSEL, 0, 0);
}

void FillJpegDialog(HWND dialog) {
  HWND quality = GetDlgItem(dialog, IDC_JPEG_QUALITY);
  SendMessageA(quality, TBM_SETRANGE, TRUE, MAKELPARAM(kQualityMin, kQualityMax));
  // The loop makes tics at 10, 20 and so on to 100, so the one at the low end, 1, is set
  // separately.
  SendMessageA(quality, TBM_SETTIC, 0, kQualityMin);
  for (int tic = kQualityTicStep; tic <= kQualityMax; tic += kQualityTicStep)
    SendMessageA(quality, TBM_SETTIC, 0, tic);
  SendMessageA(quality, TBM_SETPOS, TRUE, kQuality);
  SetDlgItemInt(dialog, IDC_JPEG_QUALITY_VALUE, kQuality, FALSE);
}

void FillFolderDialog(HWND dialog) {
  SetText(dialog, IDC_FOLDER_EXTENSIONS, "avi;wmv;asf;mpg;mpeg");
  Check(dialog, IDC_FOLDER_MOVIE_NAME);
  SetText(dialog, IDC_FOLDER_START_NO, "0");
  SetText(dialog, IDC_FOLDER_DIGITS, "0");
}

void FillTimeDialog(HWND dialog) {
  // Relies on the ids of the time fields being consecutive; a control given an id between these
  // two would get "0" as well.
  for (int id = IDC_TIME_START_HOURS; id <= IDC_TIME_END_SECONDS; ++id)
    SetText(dialog, id, "0");
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Not a check: pictures of every dialog and menu for a person to look at. Runs only when
// scripts/screenshots.sh is watching.
TEST(Screenshots, ShowEveryDialogAndMenu) {
  if (!ScreenshotsWanted())
    GTEST_SKIP() << "PINDAREL_SHOTS_DIR is not set";

  DialogWindow mainDialog(IDD_MAIN);
  ASSERT_NE(nullptr, mainDialog.hwnd());
  FillMainDialog(mainDialog.hwnd());
  ShowWindow(mainDialog.hwnd(), SW_SHOWNORMAL);
  EXPECT_EQ(1, TakeScreenshot("main", Around(mainDialog.hwnd())));
  HWND effects = mainDialog.Item(IDC_MAIN_EFFECT);
  SendMessageA(effects, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO combo = {};
  // GetComboBoxInfo fails unless the size is filled in. The open list is a window of its own that
  // can reach below the dialog, hence the union of both rectangles.
  combo.cbSize = sizeof(combo);
  GetComboBoxInfo(effects, &combo);
  EXPECT_EQ(
      1, TakeScreenshot("main-effects", Union(Around(mainDialog.hwnd()), Around(combo.hwndList))));
  SendMessageA(effects, CB_SHOWDROPDOWN, FALSE, 0);
  const char* const popupShots[] = {"main-menu-file", "main-menu-options", "main-menu-help"};
  // popupShots needs a name for each item of the menu bar, in bar order; a fourth menu needs a
  // fourth name.
  for (int i = 0; i < GetMenuItemCount(GetMenu(mainDialog.hwnd())); ++i)
    EXPECT_EQ(1, ShootPopup(mainDialog.hwnd(), i, popupShots[i]));
  mainDialog.Destroy();

  struct OptionShot {
    int id;
    const char* name;
    // May be null for a dialog that needs no contents, as for "about".
    void (*fill)(HWND);
  };
  const OptionShot options[] = {
      {IDD_ABOUT, "about", nullptr},
      {IDD_JPEG_SETTINGS, "jpeg", FillJpegDialog},
      {IDD_FOLDER_SETTINGS, "folder", FillFolderDialog},
      {IDD_TIME_RANGE, "time", FillTimeDialog},
  };
  for (const OptionShot& shot : options) {
    DialogWindow dialog(shot.id);
    ASSERT_NE(nullptr, dialog.hwnd());
    if (shot.fill)
      shot.fill(dialog.hwnd());
    EXPECT_EQ(1, TakeScreenshot(shot.name, Around(dialog.hwnd())));
  }

  WNDCLASSA plain = {};
  plain.lpfnWndProc = PlainWindowProc;
  plain.hInstance = GetModuleHandleA(nullptr);
  plain.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  plain.lpszClassName = "PindarelShotPreview";
  // The window is created with a null menu handle, so it gets this class menu.
  plain.lpszMenuName = MAKEINTRESOURCEA(IDR_PREVIEW_MENU);
  // The result is not checked: on a repeat in the same process the class already exists and
  // creating the window still works. A real failure shows as a null window below.
  RegisterClassA(&plain);
  HWND preview = CreateWindowExA(0, plain.lpszClassName, "DirectShow",
                                 WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE, 100,
                                 100, 500, 300, nullptr, nullptr, plain.hInstance, nullptr);
  ASSERT_NE(nullptr, preview);
  EXPECT_EQ(1, TakeScreenshot("preview-menu", Around(preview)));
  DestroyWindow(preview);
}

}  // namespace
