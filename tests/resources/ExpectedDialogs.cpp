/*
 * Describes the program's dialogs as constant tables: the style, text and rectangle of their
 * controls, and the header values of each dialog. Style constants built from Win32 flags feed the
 * control rows, each dialog has its own control array, and kExpectedDialogs joins that array and
 * its length to the dialog's id. FindExpectedDialog goes from an id to its row. The tables live as
 * long as the program, so pointers into them stay valid.
 */
#include "ExpectedDialogs.h"

#include <commctrl.h>

#include <iterator>

#include "resources/resource.h"

namespace {

// The first four names are spelled as kClassOrdinals in DialogTemplate.cpp spells them, so a
// control stored as class 0x82 and a row with kStatic carry the same text.
constexpr char kStatic[] = "Static";
constexpr char kButton[] = "Button";
constexpr char kEdit[] = "Edit";
constexpr char kComboBox[] = "ComboBox";
// Up-down and trackbar controls have no class number; a template holds their names as strings,
// which these macros supply.
constexpr char kUpDown[] = UPDOWN_CLASSA;
constexpr char kTrackBar[] = TRACKBAR_CLASSA;

// The kinds of control the dialogs are made of.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// SS_LEFT is zero, as are BS_PUSHBUTTON and ES_LEFT below: they name the kind of control but add
// no bit. This value is therefore 0x50020000, from WS_CHILD, WS_VISIBLE and WS_GROUP alone.
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kPushButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kPushRadio = kChild | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
// WS_GROUP opens a radio group that runs until the next control with WS_GROUP. In the main dialog
// BMP opens one, JPEG and PNG join it, and the label after them ends it, so checking one of the
// three clears only the other two.
constexpr DWORD kPushRadioFirst = kPushRadio | WS_GROUP;
constexpr DWORD kCheckBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kTextEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kRightEdit = kChild | ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER keeps anything but digits from being typed. The main dialog's width and height use
// kRightEdit instead and have no such limit.
constexpr DWORD kDigitsEdit = kRightEdit | ES_NUMBER;
// UDS_AUTOBUDDY picks the control just before the spin as its buddy, so a kSpin row has to follow
// its edit directly. UDS_ALIGNRIGHT then moves the spin to the edit's right edge and narrows the
// edit, so a live window differs from the template numbers given here. UDS_NOTHOUSANDS shows 1000
// without a separator.
constexpr DWORD kSpin =
    kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

// The main dialog does not use this: it lacks DS_CENTER and WS_VISIBLE, so it is created hidden,
// and it adds a minimize box.
constexpr DWORD kOptionDialogStyle =
    DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;

constexpr char kBrowse[] = "参照";
// Half-width katakana, which is a different string from the full-width spelling of the same word.
constexpr char kCancel[] = "ｷｬﾝｾﾙ";
constexpr char kHours[] = "時間";
constexpr char kMinutes[] = "分";
constexpr char kSeconds[] = "秒";

// Rows end in x, y, width and height in dialog units: the input edit covers 58 to 203 and its
// browse button starts at 206. Many rows share IDC_STATIC, so an id alone does not identify a row.
// The effect combo box's height of 85 includes its dropped list, so the closed control is lower.
constexpr ExpectedControl kMainControls[] = {
    {IDC_STATIC, kStatic, kChild | SS_ETCHEDHORZ | WS_GROUP, "", 0, 0, 238, 1},
    {IDC_MAIN_FILE_MODE, kButton, kPushRadioFirst, "ファイル変換", 6, 8, 60, 16},
    {IDC_MAIN_FOLDER_MODE, kButton, kPushRadio, "フォルダ変換", 66, 8, 60, 16},
    {IDC_MAIN_INPUT_LABEL, kStatic, kLabel, "動画ﾌｧｲﾙ名", 6, 38, 41, 8},
    {IDC_MAIN_INPUT_PATH, kEdit, kTextEdit, "", 58, 36, 145, 13},
    {IDC_MAIN_BROWSE_INPUT, kButton, kPushButton, kBrowse, 206, 36, 27, 13},
    {IDC_STATIC, kStatic, kLabel, "画像出力ﾌｫﾙﾀﾞ", 6, 54, 48, 8},
    {IDC_MAIN_OUTPUT_FOLDER, kEdit, kTextEdit, "", 58, 52, 145, 13},
    {IDC_MAIN_BROWSE_OUTPUT, kButton, kPushButton, kBrowse, 206, 52, 27, 13},
    {IDC_STATIC, kStatic, kLabel, "画像ﾌｧｲﾙ名", 6, 71, 40, 8},
    {IDC_MAIN_IMAGE_NAME, kEdit, kTextEdit, "", 58, 68, 92, 13},
    {IDC_MAIN_BMP, kButton, kPushRadioFirst, "BMP", 154, 68, 26, 13},
    {IDC_MAIN_JPEG, kButton, kPushRadio, "JPEG", 180, 68, 26, 13},
    {IDC_MAIN_PNG, kButton, kPushRadio, "PNG", 206, 68, 26, 13},
    {IDC_STATIC, kStatic, kLabel, "幅", 16, 123, 8, 8},
    {IDC_MAIN_WIDTH, kEdit, kRightEdit, "", 30, 121, 28, 13},
    {IDC_STATIC, kStatic, kLabel, "横に並べる数", 69, 123, 41, 8},
    {IDC_MAIN_COLUMNS, kEdit, kDigitsEdit, "", 114, 121, 27, 13},
    {IDC_MAIN_COLUMNS_SPIN, kUpDown, kSpin, "", 138, 119, 9, 14},
    {IDC_STATIC, kStatic, kLabel, "高さ", 12, 145, 14, 8},
    {IDC_MAIN_HEIGHT, kEdit, kRightEdit, "", 30, 143, 28, 13},
    {IDC_STATIC, kStatic, kLabel, "縦に並べる数", 69, 145, 41, 8},
    {IDC_MAIN_ROWS, kEdit, kDigitsEdit, "", 114, 143, 27, 13},
    {IDC_MAIN_ROWS_SPIN, kUpDown, kSpin, "", 138, 143, 9, 14},
    {IDC_STATIC, kStatic, kLabel, "幅と高さの指定", 165, 135, 50, 8},
    {IDC_MAIN_SIZE_PIXELS, kButton, kPushRadioFirst, "ｻｲｽﾞ", 163, 147, 28, 14},
    {IDC_MAIN_SIZE_PERCENT, kButton, kPushRadio, "ﾊﾟｰｾﾝﾄ", 191, 147, 35, 14},
    {IDC_STATIC, kStatic, kChild | SS_ETCHEDFRAME | WS_GROUP, "", 6, 113, 227, 53},
    {IDC_MAIN_CREATE, kButton, kDefaultButton, "作成", 71, 199, 79, 20},
    {IDC_MAIN_EXIT, kButton, kPushButton, "終了", 154, 199, 79, 20},
    {IDC_MAIN_KEEP_ASPECT, kButton, kCheckBox, "縦横比維持", 164, 119, 51, 12},
    {IDC_STATIC, kStatic, kLabel, "効果", 129, 175, 14, 9},
    {IDC_MAIN_EFFECT, kComboBox, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", 148, 173,
     84, 85},
    {IDC_MAIN_TIME_ENABLE, kButton, kCheckBox, "時間範囲を指定する", 110, 92, 75, 11},
    {IDC_MAIN_TIME_SETTINGS, kButton, kPushButton, "設定", 190, 89, 43, 16},
};

// The icon's text "#102" is a number in the template, written the way ReadStringOrOrdinal returns
// it.
constexpr ExpectedControl kAboutControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 80, 57, 44, 15},
    {IDC_STATIC, kStatic, kChild | SS_ICON, "#102", 15, 15, 20, 20},
    {IDC_STATIC, kStatic, kLabel,
     // Pindarel ver 1.08\n\n動画の一覧画像を作成
     "Pindarel ver 1.08\n\n動画の一覧画像を作成", 49, 14, 90, 28},
    {IDC_ABOUT_HOMEPAGE, kButton, kPushButton, "ﾎｰﾑﾍﾟｰｼﾞ", 22, 57, 45, 15},
};

// The quality value's text is empty because rows hold what the template holds, not what is shown
// at run time.
constexpr ExpectedControl kJpegControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 83, 64, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 135, 64, 50, 14},
    {IDC_STATIC, kStatic, kLabel, "品質", 7, 15, 17, 8},
    {IDC_JPEG_QUALITY, kTrackBar, kChild | TBS_HORZ | TBS_BOTTOM | WS_TABSTOP, "", 29, 12, 129, 13},
    {IDC_JPEG_QUALITY_VALUE, kStatic, kChild | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP,
     "", 164, 13, 21, 12},
    {IDC_JPEG_PROGRESSIVE, kButton, kCheckBox, "プログレッシブ", 125, 35, 60, 11},
};

// The two radio buttons form one group although a check box stands between them: only the first
// has WS_GROUP and the check box has none, so the group runs on to the second and ends at the next
// label.
constexpr ExpectedControl kFolderControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 94, 215, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 147, 215, 50, 14},
    {IDC_FOLDER_EXTENSIONS, kEdit, kTextEdit, "", 18, 21, 167, 14},
    {IDC_STATIC, kStatic, kLabel,
     // 複数の場合は、拡張子名を ' ； ' で区切ってください。\n[例] avi;wmv;mpg
     "複数の場合は、拡張子名を ' ； ' で区切ってください。\n[例] avi;wmv;mpg", 19, 39, 162, 16},
    {IDC_STATIC, kButton, kChild | BS_GROUPBOX,
     // 対象とする動画の拡張子
     "対象とする動画の拡張子", 6, 6, 191, 57},
    {IDC_STATIC, kButton, kChild | BS_GROUPBOX, "画像ファイル名", 6, 71, 191, 111},
    {IDC_FOLDER_MOVIE_NAME, kButton, kChild | BS_AUTORADIOBUTTON | WS_GROUP,
     // 動画のファイル名と同じ
     "動画のファイル名と同じ", 15, 85, 84, 13},
    {IDC_FOLDER_ADD_EXT_SIZE, kButton, kCheckBox,
     // 拡張子とファイルサイズを付加 "file[ext][size]"
     "拡張子とファイルサイズを付加 \"file[ext][size]\"", 34, 99, 150, 14},
    {IDC_FOLDER_SERIAL, kButton, kChild | BS_AUTORADIOBUTTON,
     // 「画像ファイル名」＋連番
     "「画像ファイル名」＋連番", 14, 117, 87, 13},
    {IDC_STATIC, kStatic, kLabel, "開始番号", 30, 141, 29, 9},
    {IDC_FOLDER_START_NO, kEdit, kDigitsEdit, "", 67, 137, 37, 14},
    {IDC_FOLDER_START_NO_SPIN, kUpDown, kSpin, "", 101, 136, 9, 15},
    {IDC_STATIC, kStatic, kLabel, "桁数", 42, 158, 15, 9},
    {IDC_FOLDER_DIGITS, kEdit, kDigitsEdit, "", 67, 155, 37, 14},
    {IDC_FOLDER_DIGITS_SPIN, kUpDown, kSpin, "", 102, 155, 9, 15},
    {IDC_STATIC, kStatic, kLabel,
     // （0で桁数を考慮しない）
     "（0で桁数を考慮しない）", 113, 159, 70, 9},
    {IDC_FOLDER_RECURSE, kButton, kCheckBox, "サブフォルダの動画も作成する", 12, 188, 185, 11},
    {IDC_FOLDER_SKIP_EXISTING, kButton, kCheckBox, "画像が既にある動画は飛ばす", 12, 200, 185, 11},
};

// The end row repeats the start row 28 units lower, with edits at y 7 and 35 and unit labels at 11
// and 39; a change to one normally needs the same change in the other.
constexpr ExpectedControl kTimeControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 36, 85, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 91, 85, 50, 14},
    {IDC_STATIC, kStatic, kLabel, "開始位置", 6, 10, 30, 9},
    {IDC_TIME_START_HOURS, kEdit, kDigitsEdit, "", 43, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kHours, 66, 11, 15, 8},
    {IDC_TIME_START_MINUTES, kEdit, kDigitsEdit, "", 87, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kMinutes, 110, 11, 8, 8},
    {IDC_TIME_START_SECONDS, kEdit, kDigitsEdit, "", 124, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kSeconds, 147, 11, 8, 8},
    {IDC_STATIC, kStatic, kLabel, "終了位置", 6, 38, 30, 9},
    {IDC_TIME_END_HOURS, kEdit, kDigitsEdit, "", 43, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kHours, 66, 39, 15, 8},
    {IDC_TIME_END_MINUTES, kEdit, kDigitsEdit, "", 87, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kMinutes, 110, 39, 8, 8},
    {IDC_TIME_END_SECONDS, kEdit, kDigitsEdit, "", 124, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kSeconds, 147, 39, 8, 8},
    {IDC_STATIC, kStatic, kLabel,
     // ※終了位置を0にすると、終わりまでとなります。
     "※終了位置を0にすると、終わりまでとなります。", 21, 62, 142, 10},
};

// The ampersands mark the access keys T, H and B and are part of the stored text, so they belong
// in the strings here. A new caption needs a letter not yet taken.
constexpr ExpectedControl kSheetControls[] = {
    {IDC_SHEET_STAMP_TIMES, kButton, kCheckBox,
     // 各コマに時刻を表示する(&T)
     "各コマに時刻を表示する(&T)", 12, 10, 156, 12},
    {IDC_SHEET_HEADER_BAND, kButton, kCheckBox,
     // 動画の情報をヘッダーに表示する(&H)
     "動画の情報をヘッダーに表示する(&H)", 12, 26, 156, 12},
    {IDC_SHEET_SKIP_BLANK, kButton, kCheckBox,
     // 無地のコマ（暗転など）を避ける(&B)
     "無地のコマ（暗転など）を避ける(&B)", 12, 42, 156, 12},
    {IDC_STATIC, kStatic, kLabel, "コマの間隔", 12, 62, 40, 9},
    {IDC_SHEET_EVERY, kEdit, kDigitsEdit, "", 54, 59, 30, 14},
    {IDC_STATIC, kStatic, kLabel, "秒（0 で使わない）", 88, 62, 88, 9},
    {IDOK, kButton, kDefaultButton, "OK", 69, 82, 50, 14},
    {IDCANCEL, kButton, kPushButton, "ｷｬﾝｾﾙ", 122, 82, 50, 14},
};

}  // namespace

// The Latin letters are full-width; the name typed with ASCII letters would not compare equal.
const char kDialogFace[] = "ＭＳ Ｐゴシック";

// The button id in each row is that of the control with kDefaultButton in its array. The length
// must come from the same array as the pointer, or a reader would miss controls or run past the
// end.
const ExpectedDialog kExpectedDialogs[] = {
    {"main", IDD_MAIN, true,
     DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
     WS_EX_ACCEPTFILES, "Pindarel", "#104", 239, 225, IDC_MAIN_CREATE, kMainControls,
     std::size(kMainControls)},
    {"about", IDD_ABOUT, false, kOptionDialogStyle, 0, "バージョン情報", "", 151, 85, IDOK,
     kAboutControls, std::size(kAboutControls)},
    {"jpeg", IDD_JPEG_SETTINGS, false, kOptionDialogStyle, 0, "JPEG設定", "", 193, 83, IDOK,
     kJpegControls, std::size(kJpegControls)},
    {"folder", IDD_FOLDER_SETTINGS, false, kOptionDialogStyle, 0, "フォルダ変換設定", "", 203, 235,
     IDOK, kFolderControls, std::size(kFolderControls)},
    {"time", IDD_TIME_RANGE, false, kOptionDialogStyle, 0, "時間範囲設定", "", 170, 105, IDOK,
     kTimeControls, std::size(kTimeControls)},
    {"sheet", IDD_SHEET_SETTINGS, false, kOptionDialogStyle, 0, "一覧画像の設定", "", 180, 102, IDOK,
     kSheetControls, std::size(kSheetControls)},
};

const size_t kExpectedDialogCount = std::size(kExpectedDialogs);

// Returns a pointer into the table, which the caller must not free, or null for an unknown id. The
// first match wins, so a second row with the same id would never be found.
const ExpectedDialog* FindExpectedDialog(int dialogId) {
  for (const ExpectedDialog& dialog : kExpectedDialogs) {
    if (dialog.id == dialogId)
      return &dialog;
  }
  return nullptr;
}
