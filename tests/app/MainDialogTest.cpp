/*
 * Drives a real main dialog through window messages and checks what its fields, menus, message
 * boxes and saved settings look like afterwards. A test opens the dialog through the fixture, sets
 * option flags and fields, sends or posts a message, and reads the controls back. Sent messages
 * are handled before the call returns, while posted ones need PumpMessages to run the dialog's
 * loop. Modal windows block the thread that opens them, so a message box answerer or a dialog
 * watcher has to be running before the step that brings one up. The settings file and the thread's
 * quit message outlive a single dialog, so the fixture clears both between tests.
 */
#include "app/MainDialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "capture/MovieJob.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/MainAppTestSupport.h"
#include "tests/common/MessageBoxAnswerer.h"

namespace {

// Upper limit for another window to appear or go away, long enough for a slow start; a wait ends
// as soon as its condition is met.
constexpr int kDialogTimeoutMs = 15000;
constexpr int kPollMs = 10;
// Long enough for posted work to be handled and a message box to be answered.
constexpr int kQuietMs = 300;

// "画像出力フォルダ": title of the folder browser.
const char kOutputFolderTitle[] = "画像出力フォルダ";
// Captions of the option dialogs: "バージョン情報", "JPEG設定", "フォルダ変換設定", "時間範囲設定",
// "一覧画像の設定".
const char kAboutCaption[] = "バージョン情報";
const char kJpegCaption[] = "JPEG設定";
const char kFolderCaption[] = "フォルダ変換設定";
const char kTimeCaption[] = "時間範囲設定";
const char kSheetCaption[] = "一覧画像の設定";

// The folder browser's title line.
constexpr int kBrowseTitle = 0x3742;

// The option commands and their OptionFlags bits.
struct OptionCase {
  // Menu command id, sent as WM_COMMAND and also used to look the item up in the popup.
  UINT command;
  uint16_t flag;
};
// The order matters: ReadPopupAndClose records the check marks in this order, and
// OpeningTheOptionsMenuChecksTheSetOptions compares them by position. Adding or moving a row means
// changing the expected list there.
const OptionCase kOptionCases[] = {
    {IDM_AUTO_CLOSE_PREVIEW, kAutoClosePreview}, {IDM_START_AFTER_DROP, kStartAfterDrop},
    {IDM_CONFIRM_OVERWRITE, kConfirmOverwrite},  {IDM_AUTO_IMAGE_NAME, kAutoImageName},
    {IDM_AUTO_OUTPUT_FOLDER, kAutoOutputFolder}, {IDM_QUIET_FOLDER_ERRORS, kQuietFolderErrors},
};
// Zero-based position of the options menu in the menu bar. It serves both GetSubMenu and the low
// word of WM_INITMENUPOPUP's lParam, by which the dialog tells this popup from the others.
constexpr int kOptionsPopup = 1;

// The file lies beside the running test program, so tests that share this folder share the file
// and must not run at the same time.
std::string SettingsPath() {
  return TestProgramFolder() + "\\Pindarel.ini";
}

// Size of an icon's colour bitmap.
SIZE IconSize(HICON icon) {
  // Stays 0 by 0 when the icon is null or cannot be read, so a size check fails instead of
  // comparing garbage.
  SIZE size = {0, 0};
  ICONINFO info = {};
  if (!icon || !GetIconInfo(icon, &info))
    return size;
  BITMAP bitmap = {};
  // A black and white icon has no colour bitmap, so its mask is measured instead.
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  size.cx = bitmap.bmWidth;
  size.cy = bitmap.bmHeight;
  // GetIconInfo creates both bitmaps for the caller, who has to delete them; the icon itself is
  // not affected.
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  if (info.hbmMask)
    DeleteObject(info.hbmMask);
  return size;
}

// What a watcher saw of the dialog the main dialog opened.
struct OpenedDialog {
  // Tells a dialog that never came from one with empty texts. Tests assert it before they look at
  // the other fields.
  bool appeared = false;
  std::string caption;
  std::string browseTitle;
  HWND owner = nullptr;
  // Starts true, the value a modal dialog must not show, so a check for a disabled owner cannot
  // pass without a real observation.
  bool ownerEnabled = true;
};

// Sends the main dialog `command` as a click or menu choice would, while a watcher thread waits
// for the dialog it opens, notes it and lets `act` answer it.
OpenedDialog CommandWithDialog(HWND mainDialog,
                               UINT command,
                               const std::function<void(HWND)>& act) {
  OpenedDialog seen;
  // SendMessageA does not return while a modal dialog is open, so the answering has to happen in
  // the second function, outside the blocked call.
  seen.appeared = WithDialogWatcher(
      [&] {
        // One form serves both kinds of command: BN_CLICKED is 0, the high word of a menu choice,
        // and GetDlgItem gives null for an id that is no control, which is the lParam of a menu
        // choice.
        SendMessageA(mainDialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(mainDialog, command)));
      },
      [&](HWND dialog) {
        // Everything is noted before `act` runs, since `act` normally closes the dialog and its
        // texts and owner are gone afterwards.
        seen.caption = TextOf(dialog);
        // Empty for dialogs without this control; the folder browser tests are the ones that
        // compare it.
        seen.browseTitle = TextOf(GetDlgItem(dialog, kBrowseTitle));
        seen.owner = GetWindow(dialog, GW_OWNER);
        seen.ownerEnabled = IsWindowEnabled(mainDialog) != 0;
        act(dialog);
      },
      mainDialog, kDialogTimeoutMs);
  return seen;
}

// Types a full path into the file dialog's name box and presses its default button. The path is
// captured by value because the function runs after this one has returned.
std::function<void(HWND)> TypeFileAndOpen(const std::string& path) {
  return [path](HWND dialog) {
    SendMessageA(FileNameEdit(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(dialog, IDOK);
  };
}

// Selects `path` in the folder browser, as a click in its tree would, and presses OK.
std::function<void(HWND)> SelectFolder(const std::string& path) {
  return [path](HWND dialog) {
    // TRUE says that lParam is a path string; with FALSE the browser would take it for an item id
    // list.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(dialog, IDOK);
  };
}

std::function<void(HWND)> Press(int id) {
  return [id](HWND dialog) { PressButton(dialog, id); };
}

// The main dialog as start-up makes it, in an application of the test's own: from template
// 101, initialised with the settings file beside this program (none unless a test writes one).
// Its windows are destroyed before the application goes, and the file is removed.
class MainDialogTest : public testing::Test {
 protected:
  // A settings file left by an aborted run would replace the defaults that many tests rely on.
  void SetUp() override { DeleteFileA(SettingsPath().c_str()); }

  void TearDown() override {
    // Only a run started by mistake leaves one.
    if (app.previewWindow.Hwnd())
      app.previewWindow.Destroy();
    // Covers tests that leave the dialog open; those that exit through the dialog's own commands
    // find no window here.
    if (app.mainDialog.Hwnd())
      app.mainDialog.Destroy();
    // A quit message belongs to the thread, not to the window, so one left behind would reach the
    // next test's message loop.
    TakeQuit(nullptr);
    DeleteFileA(SettingsPath().c_str());
  }

  // False when the dialog could not be made.
  bool Open(const std::string& settings = std::string()) {
    // An empty string writes no file, so the dialog starts from its defaults as long as none is
    // there already.
    if (!settings.empty() && !WriteWholeFile(SettingsPath(), settings))
      return false;
    // As at start-up: the template's up-down controls need the common controls.
    Application::Initialize(nullptr);
    return app.Open("") == 1;
  }

  // True when a quit message was waiting; its code goes to `code`.
  static bool TakeQuit(WPARAM* code) {
    MSG message;
    // The filter takes WM_QUIT alone and leaves other waiting messages in the queue for
    // PumpMessages.
    if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
      return false;
    if (code)
      *code = message.wParam;
    return true;
  }

  // Asks the application again at each call, so it follows a dialog that a test destroys and opens
  // anew.
  HWND dialog() const { return app.mainDialog.Hwnd(); }
  std::string Field(int id) const { return ItemText(dialog(), id); }
  void SetField(int id, const std::string& text) { SetDlgItemTextA(dialog(), id, text.c_str()); }
  void SetMode(bool folder) {
    // Sets the check marks without a click, so the dialog gets no BN_CLICKED and the input label
    // is not refreshed. Tests of that reaction use Click instead.
    CheckRadioButton(dialog(), IDC_MAIN_FILE_MODE, IDC_MAIN_FOLDER_MODE,
                     folder ? IDC_MAIN_FOLDER_MODE : IDC_MAIN_FILE_MODE);
  }
  // Clicks a button the way the mouse does: the button changes its own state and notifies.
  void Click(int id) { SendDlgItemMessageA(dialog(), id, BM_CLICK, 0, 0); }
  // High word and lParam are 0, as for a menu choice. The call returns once the command has been
  // handled.
  void Command(UINT id) { SendMessageA(dialog(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // The test framework builds a new fixture for each test, so option flags changed in one test do
  // not reach the next.
  Application app;
};

TEST_F(MainDialogTest, InitializeSetsIconsRangesEffectsAndDefaultsThenShows) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(IsWindowVisible(dialog()));

  HICON big = reinterpret_cast<HICON>(SendMessageA(dialog(), WM_GETICON, ICON_BIG, 0));
  HICON small = reinterpret_cast<HICON>(SendMessageA(dialog(), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(nullptr, big);
  ASSERT_NE(nullptr, small);
  EXPECT_EQ(32, IconSize(big).cx);
  EXPECT_EQ(32, IconSize(big).cy);
  EXPECT_EQ(16, IconSize(small).cx);
  EXPECT_EQ(16, IconSize(small).cy);

  // Low word the maximum, high word the minimum.
  const LRESULT kGridRange = 0x000100FF;
  // 0x000100FF splits into 0x00FF, a maximum of 255, and 0x0001, a minimum of 1.
  EXPECT_EQ(kGridRange, SendDlgItemMessageA(dialog(), IDC_MAIN_COLUMNS_SPIN, UDM_GETRANGE, 0, 0));
  EXPECT_EQ(kGridRange, SendDlgItemMessageA(dialog(), IDC_MAIN_ROWS_SPIN, UDM_GETRANGE, 0, 0));

  const int effectCount = static_cast<int>(sizeof(kEffectNames) / sizeof(kEffectNames[0]));
  // The expected count comes from the name table, so a name added there is expected in the list
  // too. It is asserted because the loop below reads that many entries.
  ASSERT_EQ(effectCount, SendDlgItemMessageA(dialog(), IDC_MAIN_EFFECT, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < effectCount; ++i) {
    SCOPED_TRACE(i);
    // CB_GETLBTEXT takes no buffer length, so 64 bytes must hold the longest effect name and its
    // NUL.
    char text[64] = {};
    SendDlgItemMessageA(dialog(), IDC_MAIN_EFFECT, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(kEffectNames[i], text);
  }

  // Without a settings file: file mode, percent sizes, the image name "image".
  EXPECT_EQ("image", Field(IDC_MAIN_IMAGE_NAME));
  EXPECT_EQ(kMovieFileLabel, Field(IDC_MAIN_INPUT_LABEL));
  // The box is checked but greyed: keeping the aspect ratio has a stored value even while sizes
  // are in percent.
  EXPECT_TRUE(IsDlgButtonChecked(dialog(), IDC_MAIN_KEEP_ASPECT));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog(), IDC_MAIN_KEEP_ASPECT)));
}

TEST_F(MainDialogTest, LoadedModeAndSizeTypeSetLabelAndAspectBox) {
  struct Case {
    const char* settings;
    const char* label;
    bool aspectEnabled;
  };
  // ConvFlag picks the label and SizeType the aspect box, independently: with ConvFlag=1 the label
  // is the folder one for both size types, while the box is enabled for 0 and greyed for 1. File
  // mode with percent sizes is the state the defaults test sees.
  const Case cases[] = {
      {"[set]\r\nConvFlag=1\r\nSizeType=0\r\n", kMovieFolderLabel, true},
      {"[set]\r\nConvFlag=0\r\nSizeType=0\r\n", kMovieFileLabel, true},
      {"[set]\r\nConvFlag=1\r\nSizeType=1\r\n", kMovieFolderLabel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_TRUE(Open(c.settings));
    EXPECT_EQ(c.label, Field(IDC_MAIN_INPUT_LABEL));
    EXPECT_EQ(c.aspectEnabled, IsWindowEnabled(GetDlgItem(dialog(), IDC_MAIN_KEEP_ASPECT)) != 0);
    // The same application object opens the next case's dialog, so this one must be gone first,
    // and a quit message it may have caused must not wait for the next.
    app.mainDialog.Destroy();
    TakeQuit(nullptr);
  }
}

TEST_F(MainDialogTest, UpDownArrowsStopAtTheRangeButTypingDoesNot) {
  ASSERT_TRUE(Open());
  HWND columns = GetDlgItem(dialog(), IDC_MAIN_COLUMNS);
  // The arrow keys go to the edit, where the attached up-down control handles them. 255 plus one
  // stays 255, 1 minus one stays 1, and 1 plus one becomes 2.
  SetField(IDC_MAIN_COLUMNS, "255");
  SendMessageA(columns, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ("255", Field(IDC_MAIN_COLUMNS));
  SetField(IDC_MAIN_COLUMNS, "1");
  SendMessageA(columns, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ("1", Field(IDC_MAIN_COLUMNS));
  SendMessageA(columns, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ("2", Field(IDC_MAIN_COLUMNS));
  // The range limits the arrows, not the text: 999 is read back as 999, so code that reads these
  // fields can meet values above 255.
  SetField(IDC_MAIN_ROWS, "999");
  EXPECT_EQ(999u, GetDlgItemInt(dialog(), IDC_MAIN_ROWS, nullptr, FALSE));
}

TEST_F(MainDialogTest, SetInputPathFillsFieldsAsModeAndOptionsSay) {
  struct Case {
    const char* label;
    uint16_t options;
    bool folderMode;
    const char* path;
    const char* input;
    const char* imageName;     // "keep" when untouched
    const char* outputFolder;  // "keep" when untouched
  };
  const uint16_t both = kAutoImageName | kAutoOutputFolder;
  // The image name is what follows the last backslash, less its last extension: "a b.c.avi" gives
  // "a b.c", and the two-path text, being one string, gives "two". The output folder is what
  // precedes that backslash, so a bare "clip.avi" empties the field. In folder mode the folder
  // itself becomes the output and the name is left alone.
  const Case cases[] = {
      {"default options, file", kAutoImageName, false, "C:\\a\\clip.avi", "C:\\a\\clip.avi", "clip",
       "keep"},
      {"both options, file", both, false, "C:\\a\\clip.avi", "C:\\a\\clip.avi", "clip", "C:\\a"},
      {"both options, folder", both, true, "C:\\a", "C:\\a", "keep", "C:\\a"},
      {"no options", 0, false, "C:\\a\\clip.avi", "C:\\a\\clip.avi", "keep", "keep"},
      {"quotes removed", both, false, "\"C:\\my movies\\a b.c.avi\"", "C:\\my movies\\a b.c.avi",
       "a b.c", "C:\\my movies"},
      {"two paths are one", kAutoImageName, false, "C:\\a\\one.avi C:\\b\\two.avi",
       "C:\\a\\one.avi C:\\b\\two.avi", "two", "keep"},
      {"name without folder", kAutoOutputFolder, false, "clip.avi", "clip.avi", "keep", ""},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app.settings.OptionFlags = c.options;
    SetMode(c.folderMode);
    // The marker texts separate a field that was not touched from one that was deliberately set to
    // an empty string.
    SetField(IDC_MAIN_IMAGE_NAME, "keep");
    SetField(IDC_MAIN_OUTPUT_FOLDER, "keep");
    app.mainDialog.SetInputPath(c.path);
    EXPECT_EQ(c.input, Field(IDC_MAIN_INPUT_PATH));
    EXPECT_EQ(c.imageName, Field(IDC_MAIN_IMAGE_NAME));
    EXPECT_EQ(c.outputFolder, Field(IDC_MAIN_OUTPUT_FOLDER));
  }
}

TEST_F(MainDialogTest, ValidateInputsShowsTheFirstFailingCheckOnly) {
  struct Case {
    const char* label;
    bool folderMode;
    const char* input;
    const char* output;
    const char* name;
    const char* width;
    const char* height;
    int result;
    const char* warning;  // null: no standard warning
    bool forbiddenBox;
  };
  // The first two rows fix the order: a missing input is reported before all else, and a missing
  // output folder before an empty name or size. In the other refused rows a single field is wrong,
  // so they say nothing about whether name or size comes first. Folder mode skips the name checks,
  // so "a;b" passes there, but it still checks the size.
  const Case cases[] = {
      {"all empty", false, "", "", "", "", "", 0, kInputMissing, false},
      {"output missing", false, "m.avi", "", "", "", "", 0, kOutputFolderMissing, false},
      {"name missing", false, "m.avi", "C:\\o", "", "30", "30", 0, kImageNameMissing, false},
      {"comma in name", false, "m.avi", "C:\\o", "a,b", "30", "30", 0, nullptr, true},
      {"semicolon in name", false, "m.avi", "C:\\o", "a;b", "30", "30", 0, nullptr, true},
      {"letters as width", false, "m.avi", "C:\\o", "img", "abc", "30", 0, kSizeMissing, false},
      {"width 0", false, "m.avi", "C:\\o", "img", "0", "30", 0, kSizeMissing, false},
      {"height empty", false, "m.avi", "C:\\o", "img", "30", "", 0, kSizeMissing, false},
      {"file run ready", false, "m.avi", "C:\\o", "img", "30", "30", 1, nullptr, false},
      {"folder run without name", true, "C:\\m", "C:\\o", "", "30", "30", 1, nullptr, false},
      {"folder run ignores name", true, "C:\\m", "C:\\o", "a;b", "30", "30", 1, nullptr, false},
      {"folder run, width 0", true, "C:\\m", "C:\\o", "", "0", "30", 0, kSizeMissing, false},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetMode(c.folderMode);
    SetField(IDC_MAIN_INPUT_PATH, c.input);
    SetField(IDC_MAIN_OUTPUT_FOLDER, c.output);
    SetField(IDC_MAIN_IMAGE_NAME, c.name);
    SetField(IDC_MAIN_WIDTH, c.width);
    SetField(IDC_MAIN_HEIGHT, c.height);
    // Has to be running before the call, since ValidateInputs does not return until its message
    // box is answered. The dialog is passed as probe 0, which the standard warning check needs.
    MessageBoxAnswerer answerer(IDOK, {dialog()});
    EXPECT_EQ(c.result, app.mainDialog.ValidateInputs());
    const std::vector<MessageBoxSeen> boxes = answerer.Stop();
    // A row expects one box at most, so a second warning after the first fails the test. The count
    // is asserted because boxes[0] is read next.
    const size_t expected = (c.warning || c.forbiddenBox) ? 1 : 0;
    ASSERT_EQ(expected, boxes.size());
    if (c.warning)
      EXPECT_STANDARD_WARNING(boxes[0], c.warning);
    if (c.forbiddenBox) {
      EXPECT_EQ(kForbiddenCharsText, boxes[0].text);
      EXPECT_EQ(kForbiddenCharsCaption, boxes[0].caption);
    }
  }
}

TEST_F(MainDialogTest, EnterPressesCreateWhichValidatesFirst) {
  ASSERT_TRUE(Open());
  SetField(IDC_MAIN_INPUT_PATH, "");
  SetField(IDC_MAIN_OUTPUT_FOLDER, "");
  HWND edit = GetDlgItem(dialog(), IDC_MAIN_IMAGE_NAME);
  // The key goes to an edit, not to the button, so that the dialog's keyboard handling has to turn
  // Enter into the default button.
  SetFocus(edit);
  MessageBoxAnswerer answerer(IDOK, {dialog()});
  // Posted, not sent: the dialog's keyboard handling sits in the message loop, and a sent key
  // would go straight to the edit and miss it.
  PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpMessages(dialog(), kQuietMs);
  const std::vector<MessageBoxSeen> boxes = answerer.Stop();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_STANDARD_WARNING(boxes[0], kInputMissing);
  EXPECT_TRUE(IsWindowVisible(dialog())) << "no run started";
}

TEST_F(MainDialogTest, OptionCommandsToggleTheirBitAndThePopupShowsIt) {
  ASSERT_TRUE(Open());
  // A submenu handle taken from the dialog's own menu, so the check marks read below are the ones
  // a user would see.
  HMENU options = GetSubMenu(GetMenu(dialog()), kOptionsPopup);
  ASSERT_NE(nullptr, options);
  // Leaves the six low bits, those of the options, at 0 and sets the rest. A toggle that rewrote
  // the whole word instead of its own bit would lose them.
  const uint16_t kUnusedBits = 0xFFC0;
  for (const OptionCase& option : kOptionCases) {
    SCOPED_TRACE(option.command);
    app.settings.OptionFlags = kUnusedBits;
    Command(option.command);
    // First command: 0xFFC0 becomes 0xFFC0 with the option's bit. The same command again must
    // bring back exactly 0xFFC0.
    EXPECT_EQ(kUnusedBits | option.flag, app.settings.OptionFlags);
    // The popup's check marks follow the flags each time it opens.
    SendMessageA(dialog(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(options),
                 MAKELPARAM(kOptionsPopup, 0));
    // All six items are read for one set flag, so a check mark on the wrong item fails as well as
    // a missing one.
    for (const OptionCase& other : kOptionCases) {
      SCOPED_TRACE(other.command);
      const bool checked = (GetMenuState(options, other.command, MF_BYCOMMAND) & MF_CHECKED) != 0;
      EXPECT_EQ(other.command == option.command, checked);
    }
    Command(option.command);
    EXPECT_EQ(kUnusedBits, app.settings.OptionFlags);
    SendMessageA(dialog(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(options),
                 MAKELPARAM(kOptionsPopup, 0));
    EXPECT_FALSE(GetMenuState(options, option.command, MF_BYCOMMAND) & MF_CHECKED);
  }
  // Other popups are left alone.
  app.settings.OptionFlags = kStartAfterDrop;
  // Position 0 is another popup, so the call returns 0 and the mark stays off although the flag is
  // set. Position 1 then returns 1 and puts the mark on.
  EXPECT_EQ(0, app.mainDialog.OnInitMenuPopup(options, 0, 0));
  EXPECT_FALSE(GetMenuState(options, IDM_START_AFTER_DROP, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(1, app.mainDialog.OnInitMenuPopup(options, kOptionsPopup, 0));
  EXPECT_TRUE(GetMenuState(options, IDM_START_AFTER_DROP, MF_BYCOMMAND) & MF_CHECKED);
}

// What the real options popup showed while it was open.
struct PopupSeen {
  // Set by the timer callback; if it stays false the test stops before comparing an empty list.
  bool opened = false;
  std::vector<bool> checked;
};
// A timer callback has no parameter for caller data, so the result goes through this pointer. It
// must point to a live PopupSeen for as long as the timer can fire.
PopupSeen* popupSeen = nullptr;

// Runs on the dialog's thread from inside the menu's own message loop, which still dispatches
// timer messages. That is how the marks can be read while the popup is open.
void CALLBACK ReadPopupAndClose(HWND window, UINT, UINT_PTR timer, DWORD) {
  // Stopped first so that it fires once; a second call would append six more entries to the list.
  KillTimer(window, timer);
  HMENU options = GetSubMenu(GetMenu(window), kOptionsPopup);
  for (const OptionCase& option : kOptionCases)
    popupSeen->checked.push_back(
        (GetMenuState(options, option.command, MF_BYCOMMAND) & MF_CHECKED) != 0);
  popupSeen->opened = true;
  // Ends the menu loop, which lets the WM_SYSCOMMAND call in the test return.
  EndMenu();
}

TEST_F(MainDialogTest, OpeningTheOptionsMenuChecksTheSetOptions) {
  ASSERT_TRUE(Open());
  app.settings.OptionFlags = kAutoImageName;
  // Chosen twice, this option ends up off again. With the image name set directly and the quiet
  // errors option switched on once, the fourth and sixth entries are the ones expected true.
  Command(IDM_START_AFTER_DROP);
  Command(IDM_START_AFTER_DROP);
  Command(IDM_QUIET_FOLDER_ERRORS);
  PopupSeen seen;
  popupSeen = &seen;
  const UINT_PTR kTimer = 1;
  const UINT kTimerMs = 200;
  // Started before the menu opens, because the SendMessageA below does not come back until the
  // timer's callback has closed the menu.
  SetTimer(dialog(), kTimer, kTimerMs, ReadPopupAndClose);
  // Alt+O, as the keyboard opens "オプション(&O)"; the menu loop runs until the timer ends it.
  SendMessageA(dialog(), WM_SYSCOMMAND, SC_KEYMENU, 'o');
  // The quiet time of 300 ms is longer than the timer's 200 ms, so a timer still pending fires
  // here, while popupSeen is valid, and not after it has been cleared.
  PumpMessages(dialog(), kQuietMs);
  popupSeen = nullptr;
  ASSERT_TRUE(seen.opened);
  const std::vector<bool> expected = {false, false, false, true, false, true};
  EXPECT_EQ(expected, seen.checked);
}

TEST_F(MainDialogTest, RadioButtonsSwitchLabelAndAspectBox) {
  ASSERT_TRUE(Open());
  Click(IDC_MAIN_FOLDER_MODE);
  EXPECT_TRUE(IsDlgButtonChecked(dialog(), IDC_MAIN_FOLDER_MODE));
  EXPECT_FALSE(IsDlgButtonChecked(dialog(), IDC_MAIN_FILE_MODE));
  EXPECT_EQ(kMovieFolderLabel, Field(IDC_MAIN_INPUT_LABEL));
  Click(IDC_MAIN_FILE_MODE);
  EXPECT_EQ(kMovieFileLabel, Field(IDC_MAIN_INPUT_LABEL));
  // Puts a wrong label in place by hand, then shows that UpdateInputLabel works it out from the
  // radio buttons, not from the old text.
  app.mainDialog.SetItemText(IDC_MAIN_INPUT_LABEL, "x");
  app.mainDialog.UpdateInputLabel();
  EXPECT_EQ(kMovieFileLabel, Field(IDC_MAIN_INPUT_LABEL));

  HWND aspect = GetDlgItem(dialog(), IDC_MAIN_KEEP_ASPECT);
  Click(IDC_MAIN_SIZE_PIXELS);
  EXPECT_TRUE(IsWindowEnabled(aspect));
  Click(IDC_MAIN_KEEP_ASPECT);
  EXPECT_FALSE(IsDlgButtonChecked(dialog(), IDC_MAIN_KEEP_ASPECT));
  // Greyed, not cleared: the check state is kept (and saved).
  Click(IDC_MAIN_SIZE_PERCENT);
  EXPECT_FALSE(IsWindowEnabled(aspect));
  EXPECT_FALSE(IsDlgButtonChecked(dialog(), IDC_MAIN_KEEP_ASPECT));
  // Second round with the opposite state: the box is checked before the switch to percent and must
  // still be checked while greyed.
  Click(IDC_MAIN_SIZE_PIXELS);
  Click(IDC_MAIN_KEEP_ASPECT);
  Click(IDC_MAIN_SIZE_PERCENT);
  EXPECT_FALSE(IsWindowEnabled(aspect));
  EXPECT_TRUE(IsDlgButtonChecked(dialog(), IDC_MAIN_KEEP_ASPECT));
}

TEST_F(MainDialogTest, DropTakesTheFirstPathAndChecksItAgainstTheMode) {
  TestFolder folder("mainapp_drop");
  ASSERT_TRUE(folder.WriteFile("first.avi", "x"));
  ASSERT_TRUE(folder.WriteFile("second.avi", "x"));
  ASSERT_TRUE(folder.WriteFile("third.avi", "x"));
  ASSERT_TRUE(folder.MakeFolder("movies"));
  const std::string first = folder.PathOf("first.avi");
  const std::string movies = folder.PathOf("movies");

  struct Case {
    const char* label;
    bool folderMode;
    std::vector<std::string> paths;
    const char* warning;    // null: accepted
    std::string input;      // field 1000 afterwards
    const char* imageName;  // field 1014 afterwards
  };
  // A drop that does not fit the mode warns and leaves both fields as they were. An accepted one
  // sets the input, and in file mode the image name: "first.avi" gives "first", while "C:\" has
  // nothing after its backslash and gives an empty name. The missing file passes in folder mode
  // because the search finds nothing to object to.
  const Case cases[] = {
      {"three files, file mode",
       false,
       {first, folder.PathOf("second.avi"), folder.PathOf("third.avi")},
       nullptr,
       first,
       "first"},
      {"file in folder mode", true, {first}, kDropFolderPlease, "before", "keep"},
      {"folder in file mode", false, {movies}, kDropFilePlease, "before", "keep"},
      {"folder in folder mode", true, {movies}, nullptr, movies, "keep"},
      // The search does not find a drive root, so it is taken in either mode.
      {"drive root in file mode", false, {"C:\\"}, nullptr, "C:\\", ""},
      {"missing file in folder mode",
       true,
       {folder.PathOf("gone.avi")},
       nullptr,
       folder.PathOf("gone.avi"),
       "keep"},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app.settings.OptionFlags = kAutoImageName;
    SetMode(c.folderMode);
    SetField(IDC_MAIN_INPUT_PATH, "before");
    SetField(IDC_MAIN_IMAGE_NAME, "keep");
    // The output folder option is off in this test, so "out" must survive accepted drops as well.
    SetField(IDC_MAIN_OUTPUT_FOLDER, "out");
    // Made anew for each case, because the dialog frees the handle when it has handled the drop.
    HDROP drop = MakeDrop(c.paths);
    ASSERT_NE(nullptr, drop);
    MessageBoxAnswerer answerer(IDOK, {dialog()});
    SendMessageA(dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    const std::vector<MessageBoxSeen> boxes = answerer.Stop();
    if (c.warning) {
      ASSERT_EQ(1u, boxes.size());
      EXPECT_STANDARD_WARNING(boxes[0], c.warning);
    } else {
      EXPECT_EQ(0u, boxes.size());
    }
    EXPECT_EQ(c.input, Field(IDC_MAIN_INPUT_PATH));
    EXPECT_EQ(c.imageName, Field(IDC_MAIN_IMAGE_NAME));
    EXPECT_EQ("out", Field(IDC_MAIN_OUTPUT_FOLDER));
  }
}

TEST_F(MainDialogTest, DropWithStartAfterDropValidatesAfterTheDrop) {
  TestFolder folder("mainapp_dropstart");
  ASSERT_TRUE(folder.WriteFile("clip.avi", "x"));
  ASSERT_TRUE(Open());
  app.settings.OptionFlags = kStartAfterDrop | kAutoImageName;
  // An empty output folder makes validation stop with a warning, which shows that the command
  // arrived without starting a real run.
  SetField(IDC_MAIN_OUTPUT_FOLDER, "");
  MessageBoxAnswerer answerer(IDOK, {dialog()});
  SendMessageA(dialog(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({folder.PathOf("clip.avi")})), 0);
  // The run is asked for by a posted command, so nothing has been checked yet.
  EXPECT_EQ(0u, answerer.Stop().size());
  // The path is in place before the posted command runs, so the later check finds an input and
  // complains about the output folder instead.
  EXPECT_EQ(folder.PathOf("clip.avi"), Field(IDC_MAIN_INPUT_PATH));

  // The first answerer has been stopped, so a new one is needed for the box that PumpMessages will
  // bring up.
  MessageBoxAnswerer later(IDOK, {dialog()});
  PumpMessages(dialog(), kQuietMs);
  const std::vector<MessageBoxSeen> boxes = later.Stop();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_STANDARD_WARNING(boxes[0], kOutputFolderMissing);
  EXPECT_TRUE(IsWindowVisible(dialog()));
}

TEST_F(MainDialogTest, BrowseForAMovieFileFillsNameAndOutputFolder) {
  TestFolder folder("mainapp_browse");
  ASSERT_TRUE(folder.WriteFile("clip.avi", "x"));
  ASSERT_TRUE(Open());
  app.settings.OptionFlags = kAutoImageName | kAutoOutputFolder;
  OpenedDialog seen = CommandWithDialog(dialog(), IDC_MAIN_BROWSE_INPUT,
                                        TypeFileAndOpen(folder.PathOf("clip.avi")));
  ASSERT_TRUE(seen.appeared);
  EXPECT_EQ(dialog(), seen.owner);
  EXPECT_FALSE(seen.ownerEnabled);
  // Compared without regard to letter case, since a path returned by a system dialog need not keep
  // the case of the one typed in.
  EXPECT_EQ(0, lstrcmpiA(folder.PathOf("clip.avi").c_str(), Field(IDC_MAIN_INPUT_PATH).c_str()))
      << Field(IDC_MAIN_INPUT_PATH);
  EXPECT_EQ("clip", Field(IDC_MAIN_IMAGE_NAME));
  EXPECT_EQ(0, lstrcmpiA(folder.path.c_str(), Field(IDC_MAIN_OUTPUT_FOLDER).c_str()))
      << Field(IDC_MAIN_OUTPUT_FOLDER);

  // Cancelling changes nothing.
  SetField(IDC_MAIN_INPUT_PATH, "before");
  SetField(IDC_MAIN_IMAGE_NAME, "keep");
  SetField(IDC_MAIN_OUTPUT_FOLDER, "out");
  // Same command as above, with both fill-in options still on, so a path wrongly taken on Cancel
  // would show in all three fields.
  seen = CommandWithDialog(dialog(), IDC_MAIN_BROWSE_INPUT, Press(IDCANCEL));
  ASSERT_TRUE(seen.appeared);
  EXPECT_EQ("before", Field(IDC_MAIN_INPUT_PATH));
  EXPECT_EQ("keep", Field(IDC_MAIN_IMAGE_NAME));
  EXPECT_EQ("out", Field(IDC_MAIN_OUTPUT_FOLDER));
}

TEST_F(MainDialogTest, BrowseForFoldersTrimsADriveRoot) {
  // On C:, which the browser lists at once; a path on Wine's Z: (the Unix root) is now and then
  // not found by the browser the first time it opens in a process.
  TestFolder folder("mainapp_browsefolder", "C:");
  struct Case {
    const char* label;
    UINT command;
    bool folderMode;
    std::string select;
    const char* title;
    std::string input;   // field 1000 afterwards
    std::string output;  // field 1002 afterwards
  };
  // Browsing for the movie folder fills input and output; browsing for the output folder leaves
  // the input at "before". A chosen "C:\" is stored as "C:", unlike a dropped one, which the drop
  // test expects to keep its backslash.
  const Case cases[] = {
      {"movie folder", IDC_MAIN_BROWSE_INPUT, true, folder.path, kMovieFolderTitle, folder.path,
       folder.path},
      {"movie folder at a root", IDC_MAIN_BROWSE_INPUT, true, "C:\\", kMovieFolderTitle,
       "C:", "C:"},
      {"output folder", IDC_MAIN_BROWSE_OUTPUT, false, folder.path, kOutputFolderTitle, "before",
       folder.path},
      {"output root", IDC_MAIN_BROWSE_OUTPUT, false, "C:\\", kOutputFolderTitle, "before", "C:"},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app.settings.OptionFlags = kAutoImageName | kAutoOutputFolder;
    SetMode(c.folderMode);
    SetField(IDC_MAIN_INPUT_PATH, "before");
    SetField(IDC_MAIN_IMAGE_NAME, "keep");
    SetField(IDC_MAIN_OUTPUT_FOLDER, "out");
    OpenedDialog seen = CommandWithDialog(dialog(), c.command, SelectFolder(c.select));
    ASSERT_TRUE(seen.appeared);
    // The title tells which browser came up, since both commands open the same kind of window.
    EXPECT_EQ(c.title, seen.browseTitle);
    EXPECT_EQ(0, lstrcmpiA(c.input.c_str(), Field(IDC_MAIN_INPUT_PATH).c_str()))
        << Field(IDC_MAIN_INPUT_PATH);
    EXPECT_EQ(0, lstrcmpiA(c.output.c_str(), Field(IDC_MAIN_OUTPUT_FOLDER).c_str()))
        << Field(IDC_MAIN_OUTPUT_FOLDER);
    // The image name option is on here, so this shows that choosing a folder never supplies a name
    // in these cases.
    EXPECT_EQ("keep", Field(IDC_MAIN_IMAGE_NAME));
  }
}

// Whichever way a movie or folder arrives, chosen in a browser or handed over as the command line
// and a drop hand it, the image name and the output folder follow it alike, as the options say.
TEST_F(MainDialogTest, BrowsedAndSetInputsFillTheFieldsAlike) {
  TestFolder files("mainapp_autofill");
  ASSERT_TRUE(files.WriteFile("clip.avi", "x"));
  const std::string movie = files.PathOf("clip.avi");
  // On C:, for the folder browser, as above.
  TestFolder folders("mainapp_autofillfolder", "C:");
  const uint16_t both = kAutoImageName | kAutoOutputFolder;
  struct Case {
    const char* label;
    uint16_t options;
    bool folderMode;
    const char* imageName;  // "keep" when untouched
    bool outputFilled;      // false: "out" stays
  };
  // The image name follows for files alone, while the output folder follows in both modes: a file
  // yields its parent folder and a folder yields itself.
  const Case cases[] = {
      {"file, no options", 0, false, "keep", false},
      {"file, image name", kAutoImageName, false, "clip", false},
      {"file, output folder", kAutoOutputFolder, false, "keep", true},
      {"file, both", both, false, "clip", true},
      {"folder, image name", kAutoImageName, true, "keep", false},
      {"folder, both", both, true, "keep", true},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app.settings.OptionFlags = c.options;
    SetMode(c.folderMode);
    SetField(IDC_MAIN_INPUT_PATH, "before");
    SetField(IDC_MAIN_IMAGE_NAME, "keep");
    SetField(IDC_MAIN_OUTPUT_FOLDER, "out");
    const OpenedDialog seen =
        CommandWithDialog(dialog(), IDC_MAIN_BROWSE_INPUT,
                          c.folderMode ? SelectFolder(folders.path) : TypeFileAndOpen(movie));
    ASSERT_TRUE(seen.appeared);
    // All three results are kept before the fields are reset, as the second half compares against
    // them.
    const std::string browsed = Field(IDC_MAIN_INPUT_PATH);
    const std::string browsedName = Field(IDC_MAIN_IMAGE_NAME);
    const std::string browsedOutput = Field(IDC_MAIN_OUTPUT_FOLDER);
    const std::string input = c.folderMode ? folders.path : movie;
    EXPECT_EQ(0, lstrcmpiA(input.c_str(), browsed.c_str())) << browsed;
    EXPECT_EQ(c.imageName, browsedName);
    const std::string output = !c.outputFilled ? "out" : c.folderMode ? folders.path : files.path;
    EXPECT_EQ(0, lstrcmpiA(output.c_str(), browsedOutput.c_str())) << browsedOutput;

    // The same path again, handed over as a command line or a drop hands it.
    SetField(IDC_MAIN_INPUT_PATH, "before");
    SetField(IDC_MAIN_IMAGE_NAME, "keep");
    SetField(IDC_MAIN_OUTPUT_FOLDER, "out");
    // Uses the path as the browser returned it, so the comparisons below can be exact where those
    // above ignore letter case.
    app.mainDialog.SetInputPath(browsed.c_str());
    EXPECT_EQ(browsed, Field(IDC_MAIN_INPUT_PATH));
    EXPECT_EQ(browsedName, Field(IDC_MAIN_IMAGE_NAME));
    EXPECT_EQ(browsedOutput, Field(IDC_MAIN_OUTPUT_FOLDER));
  }
}

TEST_F(MainDialogTest, OptionDialogsOpenModallyOverTheMainDialog) {
  struct Case {
    UINT command;
    const char* caption;
    int close;
  };
  // Cancel leaves the settings alone; the about box is closed with OK.
  const Case cases[] = {
      {IDM_ABOUT, kAboutCaption, IDOK},
      {IDM_JPEG_SETTINGS, kJpegCaption, IDCANCEL},
      {IDM_FOLDER_SETTINGS, kFolderCaption, IDCANCEL},
      {IDC_MAIN_TIME_SETTINGS, kTimeCaption, IDCANCEL},
      {IDM_SHEET_SETTINGS, kSheetCaption, IDCANCEL},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    OpenedDialog seen = CommandWithDialog(dialog(), c.command, Press(c.close));
    ASSERT_TRUE(seen.appeared);
    EXPECT_EQ(c.caption, seen.caption);
    EXPECT_EQ(dialog(), seen.owner);
    EXPECT_FALSE(seen.ownerEnabled);
    // A modal dialog disables its owner, and if it were not enabled again the following cases
    // would run against a dead main dialog.
    EXPECT_TRUE(IsWindowEnabled(dialog())) << "enabled again once the dialog has ended";
  }
}

// The sheet settings dialog, chosen from the options menu, works on the application's own
// settings: OK keeps the boxes clicked, Cancel keeps what was there.
TEST_F(MainDialogTest, SheetSettingsFromTheMenuChangeTheApplicationsSettingsOnOkOnly) {
  struct Case {
    const char* label;
    int close;
    bool stamp, header, skipBlank;  // afterwards
  };
  // Starting from off, on, off, one click on each box gives on, off, on. OK stores that, and
  // Cancel leaves the starting values.
  const Case cases[] = {
      {"OK", IDOK, true, false, true},
      {"cancel", IDCANCEL, false, true, false},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app.settings.Stamp = false;
    app.settings.Header = true;
    app.settings.SkipBlank = false;
    // Read before the clicks, which shows that the dialog took its boxes from the application's
    // settings and not from fixed defaults.
    bool shown[3] = {};
    OpenedDialog seen = CommandWithDialog(dialog(), IDM_SHEET_SETTINGS, [&](HWND sheet) {
      shown[0] = IsDlgButtonChecked(sheet, IDC_SHEET_STAMP_TIMES) == BST_CHECKED;
      shown[1] = IsDlgButtonChecked(sheet, IDC_SHEET_HEADER_BAND) == BST_CHECKED;
      shown[2] = IsDlgButtonChecked(sheet, IDC_SHEET_SKIP_BLANK) == BST_CHECKED;
      for (int box : {IDC_SHEET_STAMP_TIMES, IDC_SHEET_HEADER_BAND, IDC_SHEET_SKIP_BLANK})
        SendDlgItemMessageA(sheet, box, BM_CLICK, 0, 0);
      PressButton(sheet, c.close);
    });
    ASSERT_TRUE(seen.appeared);
    EXPECT_EQ(kSheetCaption, seen.caption);
    EXPECT_FALSE(shown[0]);
    EXPECT_TRUE(shown[1]);
    EXPECT_FALSE(shown[2]);
    EXPECT_EQ(c.stamp, app.settings.Stamp);
    EXPECT_EQ(c.header, app.settings.Header);
    EXPECT_EQ(c.skipBlank, app.settings.SkipBlank);
  }
}

// An unattended command line sets the image type buttons, which the job's format follows, and
// turns on the sheet options it names; those it does not name stay as the settings file left them.
TEST_F(MainDialogTest, CommandLineChoosesTheFormatAndTurnsSheetOptionsOn) {
  struct Case {
    const char* arguments;
    int before;  // the image type button the settings file checked
    int checked;
    ImageFormat format;
    bool stamp, header, skipBlank;
  };
  // A format word moves the radio button from `before`; /run, /stamp, /header and /skipblank leave
  // it where it was. The header setting starts on and stays on in rows that do not name it, so
  // leaving an option out does not switch it off.
  const Case cases[] = {
      {"/png m.avi", IDC_MAIN_BMP, IDC_MAIN_PNG, ImageFormat::kPng, false, true, false},
      {"/bmp m.avi", IDC_MAIN_PNG, IDC_MAIN_BMP, ImageFormat::kBmp, false, true, false},
      {"/jpeg m.avi", IDC_MAIN_PNG, IDC_MAIN_JPEG, ImageFormat::kJpeg, false, true, false},
      {"/run m.avi", IDC_MAIN_PNG, IDC_MAIN_PNG, ImageFormat::kPng, false, true, false},
      {"/run m.avi", IDC_MAIN_BMP, IDC_MAIN_BMP, ImageFormat::kBmp, false, true, false},
      {"/stamp m.avi", IDC_MAIN_JPEG, IDC_MAIN_JPEG, ImageFormat::kJpeg, true, true, false},
      {"/skipblank /header m.avi", IDC_MAIN_JPEG, IDC_MAIN_JPEG, ImageFormat::kJpeg, false, true,
       true},
      {"/stamp /header /skipblank /png m.avi", IDC_MAIN_JPEG, IDC_MAIN_PNG, ImageFormat::kPng, true,
       true, true},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Clears the other buttons from the first id to the last, so the JPEG button's id has to lie
    // between the BMP and PNG ones.
    CheckRadioButton(dialog(), IDC_MAIN_BMP, IDC_MAIN_PNG, c.before);
    app.settings.Stamp = false;
    app.settings.Header = true;
    app.settings.SkipBlank = false;
    // Made anew in each round, so an option parsed for one row cannot carry over into the next.
    CommandLineOptions options;
    TextBuffer problem;
    const char* message = nullptr;
    ASSERT_TRUE(ParseArguments(c.arguments, options, problem, message));
    app.mainDialog.ApplyCommandLine(options);
    for (int type : {IDC_MAIN_BMP, IDC_MAIN_JPEG, IDC_MAIN_PNG})
      EXPECT_EQ(type == c.checked, IsDlgButtonChecked(dialog(), type) == BST_CHECKED) << type;
    // The format is read back from the dialog through ReadJobFields, so it proves that the job
    // follows the button and not the parsed option directly.
    MovieJob job;
    app.mainDialog.ReadJobFields(job);
    EXPECT_EQ(c.format, job.naming.format);
    EXPECT_EQ(c.stamp, app.settings.Stamp);
    EXPECT_EQ(c.header, app.settings.Header);
    EXPECT_EQ(c.skipBlank, app.settings.SkipBlank);
  }
}

TEST_F(MainDialogTest, EveryExitCommandSavesTheSettingsAndQuitsWithZero) {
  struct Case {
    const char* label;
    std::function<void(HWND)> act;
  };
  // Esc is posted to an edit so that the message loop's dialog handling turns it into the cancel
  // command. The exit button is clicked by a sent message and acts before PumpMessages starts; the
  // other three wait for it.
  const Case cases[] = {
      {"Esc",
       [](HWND d) { PostMessageA(GetDlgItem(d, IDC_MAIN_INPUT_PATH), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"exit button", [](HWND d) { SendDlgItemMessageA(d, IDC_MAIN_EXIT, BM_CLICK, 0, 0); }},
      {"exit menu command",
       [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the file of the previous case, so what is read below was written by this exit.
    DeleteFileA(SettingsPath().c_str());
    ASSERT_TRUE(Open());
    SetField(IDC_MAIN_INPUT_PATH, "C:\\saved\\at exit.avi");
    c.act(dialog());
    PumpMessages(dialog(), kQuietMs);
    EXPECT_FALSE(IsWindow(dialog()));
    // Starts at 1, so that a quit code that was never stored cannot pass for 0.
    WPARAM code = 1;
    // Also takes the message out of the queue, so the next case's loop does not meet it.
    EXPECT_TRUE(TakeQuit(&code));
    EXPECT_EQ(0u, code);
    const std::string saved = ReadWholeFile(SettingsPath(), kMissingFile);
    EXPECT_EQ(0u, saved.find("[set]\r\n")) << saved;
    // The line breaks on both sides make this match a whole line, with nothing added before the
    // key or after the path.
    EXPECT_NE(std::string::npos, saved.find("\r\nInFile=C:\\saved\\at exit.avi\r\n")) << saved;
  }
}

// Carries the text to look for into the window enumeration and the matching window back out.
struct TitleSearch {
  const char* part;
  HWND found;
};

// Returns FALSE to stop at the first visible window whose title contains the text, and TRUE to go
// on; hidden windows are passed over.
BOOL CALLBACK FindTitle(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TitleSearch*>(param);
  if (IsWindowVisible(window) && TextOf(window).find(search->part) != std::string::npos) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

TEST_F(MainDialogTest, HelpOpensTheReadMeBesideTheProgram) {
  // The shell opens it with the program registered for text files (Wine's notepad here).
  const std::string readMe = TestProgramFolder() + "\\ReadMe.txt";
  const std::string content = "help text of mainapp test";
  ASSERT_TRUE(WriteWholeFile(readMe, content));
  ASSERT_TRUE(Open());
  Command(IDM_HELP);
  TitleSearch search = {"ReadMe.txt", nullptr};
  // The viewer is another process and opens its window some time after the command returns, so the
  // search repeats every 10 ms for about 1500 rounds at most.
  for (int waited = 0; waited < kDialogTimeoutMs && !search.found; waited += kPollMs) {
    // The return value is not used: stopping early on a match makes EnumWindows return FALSE, just
    // as a failure would, so `found` decides.
    EnumWindows(FindTitle, reinterpret_cast<LPARAM>(&search));
    Sleep(kPollMs);
  }
  EXPECT_NE(nullptr, search.found) << "no window shows ReadMe.txt";
  if (search.found) {
    // WM_GETTEXT, which reaches the edit of another process.
    char text[256] = {};
    SendMessageA(FindWindowExA(search.found, nullptr, "Edit", nullptr), WM_GETTEXT, sizeof(text),
                 reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(content, text);
    // Unchanged, so it closes without asking.
    PostMessageA(search.found, WM_CLOSE, 0, 0);
    // WM_CLOSE is posted, so the window goes later; the wait lets the viewer finish before the
    // file is deleted.
    for (int waited = 0; waited < kDialogTimeoutMs && IsWindow(search.found); waited += kPollMs)
      Sleep(kPollMs);
    EXPECT_FALSE(IsWindow(search.found));
  }
  // TearDown removes the settings file but not this one, so it has to be deleted here; the checks
  // above it do not end the test when they fail.
  DeleteFileA(readMe.c_str());
}

}  // namespace
