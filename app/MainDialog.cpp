#include "app/MainDialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/AboutDialog.h"
#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/FolderSettingsDialog.h"
#include "app/JpegSettingsDialog.h"
#include "app/RunControl.h"
#include "app/SettingsFile.h"
#include "app/SheetSettingsDialog.h"
#include "app/TimeRangeDialog.h"
#include "base/FileFinder.h"
#include "base/ModuleFolder.h"
#include "base/Notifier.h"
#include "base/PathLimits.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/TextSeparators.h"
#include "capture/MovieJob.h"
#include "imaging/Effects.h"
#include "resources/resource.h"
#include "ui/controls/ComboBoxCtl.h"
#include "ui/controls/CommonDialogs.h"
#include "ui/controls/Icons.h"
#include "ui/controls/MenuRef.h"

namespace {

constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

// Columns and rows go from 1 to 255 by the arrows; the edits still take any digits.
constexpr WORD kGridMinimum = 1;
constexpr WORD kGridMaximum = 255;

// Capacity the image name is checked in.
constexpr int kImageNameCapacity = 255;

// Position of "オプション(&O)" on the menu bar.
constexpr UINT kOptionsPopupPosition = 1;

// The effect list, in the order of the effects' numbers: the selected index is the effect.
struct EffectName {
  Effect effect;
  UINT name;
};
constexpr EffectName kEffectNames[] = {
    {Effect::kNone, IDS_EFFECT_NONE},   {Effect::kGrayscale, IDS_EFFECT_GRAYSCALE},
    {Effect::kSepia, IDS_EFFECT_SEPIA}, {Effect::kSharpen, IDS_EFFECT_SHARPEN},
    {Effect::kBlur, IDS_EFFECT_BLUR},   {Effect::kContrast, IDS_EFFECT_CONTRAST},
};
constexpr bool InEffectOrder() {
  if (sizeof(kEffectNames) / sizeof(kEffectNames[0]) != kEffectCount)
    return false;
  for (int index = 0; index < kEffectCount; ++index) {
    if (static_cast<int>(kEffectNames[index].effect) != index)
      return false;
  }
  return true;
}
static_assert(InEffectOrder(), "the combo box is unsorted: an entry's index is its effect");

// The filter's pattern after its name; the literal's own NUL ends the list.
constexpr char kAllFilesPattern[] = "*.*\0";
constexpr char kMovieExtension[] = "avi";

constexpr char kShellOpen[] = "open";

// The option menu commands and the bit of OptionFlags each one toggles.
struct OptionCommand {
  UINT command;
  uint16_t flag;
};
constexpr OptionCommand kOptionCommands[] = {
    {IDM_AUTO_CLOSE_PREVIEW, kAutoClosePreview}, {IDM_START_AFTER_DROP, kStartAfterDrop},
    {IDM_CONFIRM_OVERWRITE, kConfirmOverwrite},  {IDM_AUTO_IMAGE_NAME, kAutoImageName},
    {IDM_AUTO_OUTPUT_FOLDER, kAutoOutputFolder}, {IDM_QUIET_FOLDER_ERRORS, kQuietFolderErrors},
};

// The button of the image type a command line asks for.
int ImageTypeButton(ImageTypeSwitch type) {
  switch (type) {
    case ImageTypeSwitch::kBmp:
      return IDC_MAIN_BMP;
    case ImageTypeSwitch::kPng:
      return IDC_MAIN_PNG;
    default:
      return IDC_MAIN_JPEG;
  }
}

}  // namespace

bool MainDialog::Initialize() {
  SetIcon(ICON_BIG, LoadIconImage(IDI_PINDAREL, kLargeIconSize));
  SetIcon(ICON_SMALL, LoadIconImage(IDI_PINDAREL, kSmallIconSize));
  UseMenu(IDR_MAIN_MENU);

  const LPARAM gridRange = MAKELPARAM(kGridMaximum, kGridMinimum);
  SendItemMessage(IDC_MAIN_COLUMNS_SPIN, UDM_SETRANGE, 0, gridRange);
  SendItemMessage(IDC_MAIN_ROWS_SPIN, UDM_SETRANGE, 0, gridRange);

  ComboBoxCtl effects;
  effects.AttachDlgItem(Hwnd(), IDC_MAIN_EFFECT);
  for (const EffectName& entry : kEffectNames)
    effects.AddString(ProgramText::Get(entry.name));

  LoadSettings(*this, settings_);
  UpdateInputLabel();
  EnableItem(IDC_MAIN_KEEP_ASPECT, IsButtonChecked(IDC_MAIN_SIZE_PIXELS));
  return true;
}

void MainDialog::UpdateInputLabel() {
  SetItemText(IDC_MAIN_INPUT_LABEL,
              ProgramText::Get(IsButtonChecked(IDC_MAIN_FILE_MODE) ? IDS_MOVIE_FILE_LABEL
                                                                   : IDS_MOVIE_FOLDER_LABEL));
}

void MainDialog::SetInputPath(const char* path) {
  TextBuffer text;
  text.Assign(path);
  text.StripQuotes();
  SetItemText(IDC_MAIN_INPUT_PATH, text.Chars());
  AutoFill(text, FolderMode());
}

void MainDialog::AutoFill(const TextBuffer& path, bool folderMode) {
  if (OptionSet(kAutoImageName) && !folderMode) {
    TextBuffer title;
    path.GetTitle(title);
    SetItemText(IDC_MAIN_IMAGE_NAME, title.Chars());
  }
  if (OptionSet(kAutoOutputFolder)) {
    // A movie folder is its own output folder.
    TextBuffer folder;
    folder.Assign(path.Chars());
    if (!folderMode)
      folder.CutToFolder();
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, folder.Chars());
  }
}

void MainDialog::ApplyCommandLine(const CommandLineOptions& options) {
  if (options.moviePath.Length() > 0) {
    TextBuffer path;
    path.Assign(options.moviePath.Chars());
    path.StripQuotes();
    // A path that is not there keeps the mode: the run then says it cannot be read.
    const DWORD attributes = GetFileAttributesA(path.Chars());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      CheckRadioButton(Hwnd(), IDC_MAIN_FILE_MODE, IDC_MAIN_FOLDER_MODE,
                       folder ? IDC_MAIN_FOLDER_MODE : IDC_MAIN_FILE_MODE);
      UpdateInputLabel();
    }
    SetInputPath(options.moviePath.Chars());
  }
  if (options.outputFolder.Length() > 0)
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, options.outputFolder.Chars());
  if (options.imageName.Length() > 0)
    SetItemText(IDC_MAIN_IMAGE_NAME, options.imageName.Chars());
  if (options.imageType != ImageTypeSwitch::kFromSettings)
    CheckRadioButton(Hwnd(), IDC_MAIN_BMP, IDC_MAIN_PNG, ImageTypeButton(options.imageType));
  // Into the settings, which an unattended run never writes back: on for this run only.
  settings_.Stamp = settings_.Stamp || options.stampTimes;
  settings_.Header = settings_.Header || options.headerBand;
  settings_.SkipBlank = settings_.SkipBlank || options.skipBlank;
  if (options.everySeconds > 0)
    settings_.EverySeconds = options.everySeconds;
  settings_.SkipExisting = settings_.SkipExisting || options.skipExisting;
  settings_.Recurse = settings_.Recurse || options.recurse;
}

bool MainDialog::FolderMode() const {
  return IsButtonChecked(IDC_MAIN_FOLDER_MODE) != 0;
}

void MainDialog::ReadJobFields(MovieJob& job) const {
  GetWholeItemText(IDC_MAIN_INPUT_PATH, job.moviePath);
  GetWholeItemText(IDC_MAIN_OUTPUT_FOLDER, job.naming.outputFolder);
  GetWholeItemText(IDC_MAIN_IMAGE_NAME, job.naming.imageName);
  job.naming.format = ChosenFormat();
  job.layout.cellWidth = static_cast<int>(GetItemInt(IDC_MAIN_WIDTH, FALSE));
  job.layout.cellHeight = static_cast<int>(GetItemInt(IDC_MAIN_HEIGHT, FALSE));
  job.layout.sizeInPercent = IsButtonChecked(IDC_MAIN_SIZE_PERCENT) != 0;
  job.layout.keepAspect = IsButtonChecked(IDC_MAIN_KEEP_ASPECT) != 0;
  job.layout.columns = static_cast<int>(GetItemInt(IDC_MAIN_COLUMNS, FALSE));
  job.layout.rows = static_cast<int>(GetItemInt(IDC_MAIN_ROWS, FALSE));
  job.useTimeWindow = IsButtonChecked(IDC_MAIN_TIME_ENABLE) != 0;
  // No selection (-1) is no effect, as ApplyEffect takes every unknown number.
  const LRESULT selection = SendDlgItemMessageA(Hwnd(), IDC_MAIN_EFFECT, CB_GETCURSEL, 0, 0);
  job.effect = static_cast<Effect>(selection);
}

void MainDialog::ShowHost(bool shown) {
  Show(shown ? SW_SHOWNORMAL : SW_HIDE);
}

void MainDialog::EndProgram() {
  // Posted: the windows being destroyed finish their own messages first.
  Post(WM_COMMAND, IDC_MAIN_EXIT, 0);
}

ImageFormat MainDialog::ChosenFormat() const {
  if (IsButtonChecked(IDC_MAIN_BMP))
    return ImageFormat::kBmp;
  if (IsButtonChecked(IDC_MAIN_PNG))
    return ImageFormat::kPng;
  // Also when no button is checked, as the settings file's default is.
  return ImageFormat::kJpeg;
}

bool MainDialog::OptionSet(uint16_t flag) const {
  return (settings_.OptionFlags & flag) != 0;
}

bool MainDialog::ValidateInputs() {
  if (GetItemTextLength(IDC_MAIN_INPUT_PATH) == 0) {
    notifier_.Warn(ProgramText::Get(IDS_INPUT_MISSING));
    return false;
  }
  if (GetItemTextLength(IDC_MAIN_OUTPUT_FOLDER) == 0) {
    notifier_.Warn(ProgramText::Get(IDS_OUTPUT_FOLDER_MISSING));
    return false;
  }
  // A folder run names its sheets after the movies or with the image name plus a number.
  if (IsButtonChecked(IDC_MAIN_FILE_MODE)) {
    if (GetItemTextLength(IDC_MAIN_IMAGE_NAME) == 0) {
      notifier_.Warn(ProgramText::Get(IDS_IMAGE_NAME_MISSING));
      return false;
    }
    TextBuffer name(kImageNameCapacity);
    GetItemText(IDC_MAIN_IMAGE_NAME, name);
    // Unattended, the same warning goes out as a line instead of its box.
    if (!name.CheckFileNameChars(notifier_.Unattended() ? 0 : 1)) {
      if (notifier_.Unattended())
        notifier_.Warn(TextBuffer::ForbiddenCharsMessage());
      return false;
    }
  }
  if (GetItemInt(IDC_MAIN_WIDTH, 0) == 0 || GetItemInt(IDC_MAIN_HEIGHT, 0) == 0) {
    notifier_.Warn(ProgramText::Get(IDS_SIZE_MISSING));
    return false;
  }
  return true;
}

bool MainDialog::OnDestroy() {
  // The controls still exist here; the settings file is written from them. An unattended run
  // leaves it as it was: its switches are for that run only.
  if (!notifier_.Unattended())
    SaveSettings(*this, settings_);
  PostQuitMessage(run_.ExitCode());
  return true;
}

bool MainDialog::OnInitMenuPopup(HMENU menu, UINT position, UINT) {
  if (position != kOptionsPopupPosition)
    return false;
  MenuRef popup;
  popup.Attach(menu);
  for (const OptionCommand& option : kOptionCommands)
    popup.CheckItem(option.command, 0, OptionSet(option.flag));
  return true;
}

bool MainDialog::OnDropFiles(HDROP drop) {
  TextBuffer path(kPathCapacity);
  FileFinder finder;
  const bool folderMode = FolderMode();
  SetForegroundWindow(Hwnd());

  // Only the first of several dropped items counts.
  DragQueryFileA(drop, 0, path.Chars(), static_cast<UINT>(path.Size()));
  DragFinish(drop);

  // A path the search cannot find (a drive root, for one) is taken without a check.
  if (finder.Exists(path.Chars())) {
    if (folderMode && !finder.IsDirectory()) {
      notifier_.Warn(ProgramText::Get(IDS_DROP_FOLDER_PLEASE));
      return true;
    }
    if (!folderMode && finder.IsDirectory()) {
      notifier_.Warn(ProgramText::Get(IDS_DROP_FILE_PLEASE));
      return true;
    }
  }
  SetInputPath(path.Chars());

  // Posted, so that the run starts after this drop has been handled.
  if (OptionSet(kStartAfterDrop))
    Post(WM_COMMAND, IDC_MAIN_CREATE, 0);
  return true;
}

bool MainDialog::OnCommand(UINT id, UINT, HWND) {
  for (const OptionCommand& option : kOptionCommands) {
    if (id == option.command) {
      settings_.OptionFlags ^= option.flag;
      return true;
    }
  }
  if (ShowOptionDialog(id))
    return true;
  switch (id) {
    case IDCANCEL:
    case IDC_MAIN_EXIT:
    case IDM_EXIT:
      Destroy();
      return true;
    case IDC_MAIN_BROWSE_INPUT:
      BrowseInput();
      return true;
    case IDC_MAIN_BROWSE_OUTPUT:
      BrowseOutputFolder();
      return true;
    case IDC_MAIN_SIZE_PIXELS:
    case IDC_MAIN_SIZE_PERCENT:
      // The aspect option means something only for sizes in pixels.
      EnableItem(IDC_MAIN_KEEP_ASPECT, id == IDC_MAIN_SIZE_PIXELS);
      return true;
    case IDC_MAIN_CREATE:
      run_.Start();
      return true;
    case IDC_MAIN_FILE_MODE:
    case IDC_MAIN_FOLDER_MODE:
      UpdateInputLabel();
      return true;
    case IDM_HELP:
      OpenHelp();
      return true;
    default:
      return false;
  }
}

bool MainDialog::ShowOptionDialog(UINT command) {
  switch (command) {
    case IDC_MAIN_TIME_SETTINGS: {
      TimeRangeDialog dialog(settings_);
      dialog.ShowModal(IDD_TIME_RANGE, Hwnd());
      return true;
    }
    case IDM_ABOUT: {
      AboutDialog dialog;
      dialog.ShowModal(IDD_ABOUT, Hwnd());
      return true;
    }
    case IDM_JPEG_SETTINGS: {
      JpegSettingsDialog dialog(settings_);
      dialog.ShowModal(IDD_JPEG_SETTINGS, Hwnd());
      return true;
    }
    case IDM_FOLDER_SETTINGS: {
      FolderSettingsDialog dialog(settings_);
      dialog.ShowModal(IDD_FOLDER_SETTINGS, Hwnd());
      return true;
    }
    case IDM_SHEET_SETTINGS: {
      SheetSettingsDialog dialog(settings_);
      dialog.ShowModal(IDD_SHEET_SETTINGS, Hwnd());
      return true;
    }
    default:
      return false;
  }
}

void MainDialog::BrowseInput() {
  TextBuffer path(kPathCapacity);
  const bool fileMode = IsButtonChecked(IDC_MAIN_FILE_MODE) != 0;
  // The filter is its name, a NUL and the pattern, ended by a second NUL.
  const std::string filter = std::string(ProgramText::Get(IDS_ALL_FILES)) + '\0' +
                             std::string(kAllFilesPattern, sizeof(kAllFilesPattern));
  const int chosen =
      fileMode ? ChooseOpenFile(Hwnd(), filter.c_str(), kMovieExtension, nullptr, 1, 0, path)
               : ChooseFolder(Hwnd(), ProgramText::Get(IDS_MOVIE_FOLDER_TITLE), path, 1);
  if (!chosen)
    return;
  SetItemText(IDC_MAIN_INPUT_PATH, path.Chars());
  AutoFill(path, !fileMode);
}

void MainDialog::BrowseOutputFolder() {
  TextBuffer path(kPathCapacity);
  if (ChooseFolder(Hwnd(), ProgramText::Get(IDS_OUTPUT_FOLDER_TITLE), path, 1))
    SetItemText(IDC_MAIN_OUTPUT_FOLDER, path.Chars());
}

void MainDialog::OpenHelp() const {
  TextBuffer path(kPathCapacity);
  GetModuleFolder(path);
  path.Append(kPathSeparator);
  path.Append(ProgramText::Get(IDS_HELP_FILE));
  ShellExecuteA(nullptr, kShellOpen, path.Chars(), nullptr, nullptr, SW_SHOWNORMAL);
}
