#include "app/MainDialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/AboutDialog.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/FolderSettingsDialog.h"
#include "app/JpegSettingsDialog.h"
#include "app/SettingsFile.h"
#include "app/TimeRangeDialog.h"
#include "app/text/TextBuffer.h"
#include "resources/resource.h"
#include "sheet/PreviewWindow.h"
#include "sheet/RunControl.h"
#include "ui/controls/ComboBoxCtl.h"
#include "ui/controls/CommonDialogs.h"
#include "ui/controls/FileFinder.h"
#include "ui/controls/Icons.h"
#include "ui/controls/MenuRef.h"
#include "ui/window/ShowWarning.h"

namespace {

constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

// Columns and rows go from 1 to 255 by the arrows; the edits still take any digits.
constexpr WORD kGridMinimum = 1;
constexpr WORD kGridMaximum = 255;

// Capacity of the path buffers of the browse, drop and help commands.
constexpr int kPathCapacity = 511;
// Capacity the image name is checked in.
constexpr int kImageNameCapacity = 255;

// Position of "オプション(&O)" on the menu bar.
constexpr UINT kOptionsPopupPosition = 1;

// Labels of the input field.
// "動画ﾌｧｲﾙ名"
constexpr char kMovieFileLabel[] = "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9\x96\xBC";
// "動画ﾌｫﾙﾀﾞ名"
constexpr char kMovieFolderLabel[] = "\x93\xAE\x89\xE6\xCC\xAB\xD9\xC0\xDE\x96\xBC";

// The effect list; an entry's index is its effect number.
constexpr const char* kEffectNames[] = {
    // "なし"
    "\x82\xC8\x82\xB5",
    // "グレイスケール"
    "\x83\x4F\x83\x8C\x83\x43\x83\x58\x83\x50\x81\x5B\x83\x8B",
    // "セピアカラー"
    "\x83\x5A\x83\x73\x83\x41\x83\x4A\x83\x89\x81\x5B",
    // "シャープ"
    "\x83\x56\x83\x83\x81\x5B\x83\x76",
    // "ぼかし"
    "\x82\xDA\x82\xA9\x82\xB5",
    // "コントラスト強調"
    "\x83\x52\x83\x93\x83\x67\x83\x89\x83\x58\x83\x67\x8B\xAD\x92\xB2",
};

// "すべてのﾌｧｲﾙ(*.*)" with the pattern "*.*"; the literal's own NUL ends the list.
constexpr char kAllFilesFilter[] = "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\xCC\xA7\xB2\xD9(*.*)\0*.*\0";
constexpr char kMovieExtension[] = "avi";
// "動画フォルダ"
constexpr char kMovieFolderTitle[] = "\x93\xAE\x89\xE6\x83\x74\x83\x48\x83\x8B\x83\x5F";
// "画像出力フォルダ"
constexpr char kOutputFolderTitle[] =
    "\x89\xE6\x91\x9C\x8F\x6F\x97\xCD\x83\x74\x83\x48\x83\x8B\x83\x5F";

constexpr char kHelpFileName[] = "\\ReadMe.txt";
constexpr char kShellOpen[] = "open";

// "ﾌｫﾙﾀﾞをD&Dしてください"
constexpr char kDropFolderPlease[] =
    "\xCC\xAB\xD9\xC0\xDE\x82\xF0"
    "D&D\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "ﾌｧｲﾙをD&Dしてください"
constexpr char kDropFilePlease[] =
    "\xCC\xA7\xB2\xD9\x82\xF0"
    "D&D\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "動画ﾌｧｲﾙ/ﾌｫﾙﾀﾞを指定してください"
constexpr char kInputMissing[] =
    "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9/"
    "\xCC\xAB\xD9\xC0\xDE\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "画像出力ﾌｫﾙﾀﾞを指定してください"
constexpr char kOutputFolderMissing[] =
    "\x89\xE6\x91\x9C\x8F\x6F\x97\xCD\xCC\xAB\xD9\xC0\xDE\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "画像ﾌｧｲﾙ名を指定してください"
constexpr char kImageNameMissing[] =
    "\x89\xE6\x91\x9C\xCC\xA7\xB2\xD9\x96\xBC\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82"
    "\xBE\x82\xB3\x82\xA2";
// "幅と高さは0以上の値を入力してください"
constexpr char kSizeMissing[] =
    "\x95\x9D\x82\xC6\x8D\x82\x82\xB3\x82\xCD"
    "0\x88\xC8\x8F\xE3\x82\xCC\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82"
    "\xB3\x82\xA2";

// The option menu commands and the bit of OptionFlags each one toggles.
struct OptionCommand {
  UINT command;
  uint16_t flag;
};
constexpr OptionCommand kOptionCommands[] = {
    {IDM_AUTO_CLOSE_PREVIEW, AutoClosePreview}, {IDM_START_AFTER_DROP, StartAfterDrop},
    {IDM_CONFIRM_OVERWRITE, ConfirmOverwrite},  {IDM_AUTO_IMAGE_NAME, AutoImageName},
    {IDM_AUTO_OUTPUT_FOLDER, AutoOutputFolder}, {IDM_QUIET_FOLDER_ERRORS, QuietFolderErrors},
};

int OptionSet(uint16_t flag) {
  return (AppSettings.OptionFlags & flag) ? 1 : 0;
}

}  // namespace

MainDialog TheMainDialog;

int MainDialog::Initialize() {
  SetIcon(ICON_BIG, LoadIconImage(IDI_PINDAREL, kLargeIconSize));
  SetIcon(ICON_SMALL, LoadIconImage(IDI_PINDAREL, kSmallIconSize));

  const LPARAM gridRange = MAKELPARAM(kGridMaximum, kGridMinimum);
  SendItemMessage(IDC_MAIN_COLUMNS_SPIN, UDM_SETRANGE, 0, gridRange);
  SendItemMessage(IDC_MAIN_ROWS_SPIN, UDM_SETRANGE, 0, gridRange);

  ComboBoxCtl effects;
  effects.AttachDlgItem(hwnd, IDC_MAIN_EFFECT);
  for (const char* name : kEffectNames)
    effects.AddString(name);

  // Registered once, before any run can start; a second registration just fails.
  PreviewWindow::RegisterPreviewClass();

  LoadSettings(*this);
  UpdateInputLabel();
  EnableItem(IDC_MAIN_KEEP_ASPECT, IsButtonChecked(IDC_MAIN_SIZE_PIXELS));
  Show(SW_SHOWNORMAL);
  return 1;
}

void MainDialog::UpdateInputLabel() {
  SetItemText(IDC_MAIN_INPUT_LABEL,
              IsButtonChecked(IDC_MAIN_FILE_MODE) ? kMovieFileLabel : kMovieFolderLabel);
}

void MainDialog::SetInputPath(const char* path) {
  const int folderMode = IsButtonChecked(IDC_MAIN_FOLDER_MODE);
  TextBuffer text;
  text.Assign(path);
  text.StripQuotes();
  SetItemText(IDC_MAIN_INPUT_PATH, text.Chars());

  if (OptionSet(AutoImageName) && !folderMode) {
    TextBuffer title;
    text.GetTitle(title);
    SetItemText(IDC_MAIN_IMAGE_NAME, title.Chars());
  }
  if (OptionSet(AutoOutputFolder)) {
    // A movie folder is its own output folder.
    if (!folderMode)
      text.CutToFolder();
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, text.Chars());
  }
}

int MainDialog::ValidateInputs() {
  if (GetItemTextLength(IDC_MAIN_INPUT_PATH) == 0) {
    ShowWarning(kInputMissing);
    return 0;
  }
  if (GetItemTextLength(IDC_MAIN_OUTPUT_FOLDER) == 0) {
    ShowWarning(kOutputFolderMissing);
    return 0;
  }
  // A folder run names its sheets after the movies or with the image name plus a number.
  if (IsButtonChecked(IDC_MAIN_FILE_MODE)) {
    if (GetItemTextLength(IDC_MAIN_IMAGE_NAME) == 0) {
      ShowWarning(kImageNameMissing);
      return 0;
    }
    TextBuffer name(kImageNameCapacity);
    GetItemText(IDC_MAIN_IMAGE_NAME, name);
    if (!name.CheckFileNameChars(1))
      return 0;
  }
  if (GetItemInt(IDC_MAIN_WIDTH, 0) == 0 || GetItemInt(IDC_MAIN_HEIGHT, 0) == 0) {
    ShowWarning(kSizeMissing);
    return 0;
  }
  return 1;
}

int MainDialog::OnDestroy() {
  // The controls still exist here; the settings file is written from them.
  SaveSettings(*this);
  PostQuitMessage(0);
  return 1;
}

int MainDialog::OnInitMenuPopup(HMENU menu, UINT position, UINT) {
  if (position != kOptionsPopupPosition)
    return 0;
  MenuRef popup;
  popup.Attach(menu);
  for (const OptionCommand& option : kOptionCommands)
    popup.CheckItem(option.command, 0, OptionSet(option.flag));
  return 1;
}

int MainDialog::OnDropFiles(HDROP drop) {
  TextBuffer path(kPathCapacity);
  FileFinder finder;
  const int folderMode = IsButtonChecked(IDC_MAIN_FOLDER_MODE);
  SetForegroundWindow(hwnd);

  // Only the first of several dropped items counts.
  DragQueryFileA(drop, 0, path.Chars(), static_cast<UINT>(path.Size()));
  DragFinish(drop);

  // A path the search cannot find (a drive root, for one) is taken without a check.
  if (finder.Exists(path.Chars())) {
    if (folderMode && !finder.IsDirectory()) {
      ShowWarning(kDropFolderPlease);
      return 1;
    }
    if (!folderMode && finder.IsDirectory()) {
      ShowWarning(kDropFilePlease);
      return 1;
    }
  }
  SetInputPath(path.Chars());

  // Posted, so that the run starts after this drop has been handled.
  if (OptionSet(StartAfterDrop))
    Post(WM_COMMAND, IDC_MAIN_CREATE, 0);
  return 1;
}

int MainDialog::OnCommand(UINT id, UINT, HWND) {
  for (const OptionCommand& option : kOptionCommands) {
    if (id == option.command) {
      AppSettings.OptionFlags ^= option.flag;
      return 1;
    }
  }
  switch (id) {
    case IDCANCEL:
    case IDC_MAIN_EXIT:
    case IDM_EXIT:
      Destroy();
      return 1;
    case IDC_MAIN_BROWSE_INPUT:
      BrowseInput();
      return 1;
    case IDC_MAIN_BROWSE_OUTPUT:
      BrowseOutputFolder();
      return 1;
    case IDC_MAIN_SIZE_PIXELS:
    case IDC_MAIN_SIZE_PERCENT:
      // The aspect option means something only for sizes in pixels.
      EnableItem(IDC_MAIN_KEEP_ASPECT, id == IDC_MAIN_SIZE_PIXELS);
      return 1;
    case IDC_MAIN_CREATE:
      StartRun();
      return 1;
    case IDC_MAIN_FILE_MODE:
    case IDC_MAIN_FOLDER_MODE:
      UpdateInputLabel();
      return 1;
    case IDC_MAIN_TIME_SETTINGS: {
      TimeRangeDialog dialog;
      dialog.ShowModal(IDD_TIME_RANGE, hwnd);
      return 1;
    }
    case IDM_HELP:
      OpenHelp();
      return 1;
    case IDM_ABOUT: {
      AboutDialog dialog;
      dialog.ShowModal(IDD_ABOUT, hwnd);
      return 1;
    }
    case IDM_JPEG_SETTINGS: {
      JpegSettingsDialog dialog;
      dialog.ShowModal(IDD_JPEG_SETTINGS, hwnd);
      return 1;
    }
    case IDM_FOLDER_SETTINGS: {
      FolderSettingsDialog dialog;
      dialog.ShowModal(IDD_FOLDER_SETTINGS, hwnd);
      return 1;
    }
    default:
      return 0;
  }
}

void MainDialog::BrowseInput() {
  TextBuffer path(kPathCapacity);
  const int fileMode = IsButtonChecked(IDC_MAIN_FILE_MODE);
  int chosen = 0;
  if (fileMode) {
    chosen = ChooseOpenFile(hwnd, kAllFilesFilter, kMovieExtension, nullptr, 1, 0, path);
    if (chosen && OptionSet(AutoImageName)) {
      TextBuffer title;
      path.GetTitle(title);
      SetItemText(IDC_MAIN_IMAGE_NAME, title.Chars());
    }
  } else {
    chosen = ChooseFolder(hwnd, kMovieFolderTitle, path, 1);
  }
  if (!chosen)
    return;
  SetItemText(IDC_MAIN_INPUT_PATH, path.Chars());
  if (OptionSet(AutoOutputFolder)) {
    if (fileMode)
      path.CutToFolder();
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, path.Chars());
  }
}

void MainDialog::BrowseOutputFolder() {
  TextBuffer path(kPathCapacity);
  if (ChooseFolder(hwnd, kOutputFolderTitle, path, 1))
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, path.Chars());
}

void MainDialog::OpenHelp() const {
  TextBuffer path(kPathCapacity);
  TheApplication.GetModuleFolder(path);
  path.Append(kHelpFileName);
  ShellExecuteA(nullptr, kShellOpen, path.Chars(), nullptr, nullptr, SW_SHOWNORMAL);
}
