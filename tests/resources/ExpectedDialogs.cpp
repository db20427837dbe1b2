#include "ExpectedDialogs.h"

#include <commctrl.h>

#include <iterator>

#include "resources/resource.h"

namespace {

constexpr char kStatic[] = "Static";
constexpr char kButton[] = "Button";
constexpr char kEdit[] = "Edit";
constexpr char kComboBox[] = "ComboBox";
constexpr char kUpDown[] = UPDOWN_CLASSA;
constexpr char kTrackBar[] = TRACKBAR_CLASSA;

// The kinds of control the dialogs are made of.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kPushButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kPushRadio = kChild | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
constexpr DWORD kPushRadioFirst = kPushRadio | WS_GROUP;
constexpr DWORD kCheckBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kTextEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kRightEdit = kChild | ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kDigitsEdit = kRightEdit | ES_NUMBER;
constexpr DWORD kSpin =
    kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

constexpr DWORD kOptionDialogStyle =
    DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;

constexpr char kBrowse[] = "\x8E\x51\x8F\xC6";      // 参照
constexpr char kCancel[] = "\xB7\xAC\xDD\xBE\xD9";  // ｷｬﾝｾﾙ
constexpr char kHours[] = "\x8E\x9E\x8A\xD4";       // 時間
constexpr char kMinutes[] = "\x95\xAA";             // 分
constexpr char kSeconds[] = "\x95\x62";             // 秒

constexpr ExpectedControl kMainControls[] = {
    {IDC_STATIC, kStatic, kChild | SS_ETCHEDHORZ | WS_GROUP, "", 0, 0, 238, 1},
    {IDC_MAIN_FILE_MODE, kButton, kPushRadioFirst,
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x95\xCF\x8A\xB7",  // ファイル変換
     6, 8, 60, 16},
    {IDC_MAIN_FOLDER_MODE, kButton, kPushRadio,
     "\x83\x74\x83\x48\x83\x8B\x83\x5F\x95\xCF\x8A\xB7",  // フォルダ変換
     66, 8, 60, 16},
    {IDC_MAIN_INPUT_LABEL, kStatic, kLabel,
     "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9\x96\xBC",  // 動画ﾌｧｲﾙ名
     6, 38, 41, 8},
    {IDC_MAIN_INPUT_PATH, kEdit, kTextEdit, "", 58, 36, 145, 13},
    {IDC_MAIN_BROWSE_INPUT, kButton, kPushButton, kBrowse, 206, 36, 27, 13},
    {IDC_STATIC, kStatic, kLabel,
     "\x89\xE6\x91\x9C\x8F\x6F\x97\xCD\xCC\xAB\xD9\xC0\xDE",  // 画像出力ﾌｫﾙﾀﾞ
     6, 54, 48, 8},
    {IDC_MAIN_OUTPUT_FOLDER, kEdit, kTextEdit, "", 58, 52, 145, 13},
    {IDC_MAIN_BROWSE_OUTPUT, kButton, kPushButton, kBrowse, 206, 52, 27, 13},
    {IDC_STATIC, kStatic, kLabel,
     "\x89\xE6\x91\x9C\xCC\xA7\xB2\xD9\x96\xBC",  // 画像ﾌｧｲﾙ名
     6, 71, 40, 8},
    {IDC_MAIN_IMAGE_NAME, kEdit, kTextEdit, "", 58, 68, 116, 13},
    {IDC_MAIN_BMP, kButton, kPushRadioFirst, "BMP", 178, 68, 27, 13},
    {IDC_MAIN_JPEG, kButton, kPushRadio, "JPEG", 205, 68, 27, 13},
    {IDC_STATIC, kStatic, kLabel, "\x95\x9D", 16, 123, 8, 8},  // 幅
    {IDC_MAIN_WIDTH, kEdit, kRightEdit, "", 30, 121, 28, 13},
    {IDC_STATIC, kStatic, kLabel,
     "\x89\xA1\x82\xC9\x95\xC0\x82\xD7\x82\xE9\x90\x94",  // 横に並べる数
     69, 123, 41, 8},
    {IDC_MAIN_COLUMNS, kEdit, kDigitsEdit, "", 114, 121, 27, 13},
    {IDC_MAIN_COLUMNS_SPIN, kUpDown, kSpin, "", 138, 119, 9, 14},
    {IDC_STATIC, kStatic, kLabel, "\x8D\x82\x82\xB3", 12, 145, 14, 8},  // 高さ
    {IDC_MAIN_HEIGHT, kEdit, kRightEdit, "", 30, 143, 28, 13},
    {IDC_STATIC, kStatic, kLabel,
     "\x8F\x63\x82\xC9\x95\xC0\x82\xD7\x82\xE9\x90\x94",  // 縦に並べる数
     69, 145, 41, 8},
    {IDC_MAIN_ROWS, kEdit, kDigitsEdit, "", 114, 143, 27, 13},
    {IDC_MAIN_ROWS_SPIN, kUpDown, kSpin, "", 138, 143, 9, 14},
    {IDC_STATIC, kStatic, kLabel,
     "\x95\x9D\x82\xC6\x8D\x82\x82\xB3\x82\xCC\x8E\x77\x92\xE8",  // 幅と高さの指定
     165, 135, 50, 8},
    {IDC_MAIN_SIZE_PIXELS, kButton, kPushRadioFirst, "\xBB\xB2\xBD\xDE",  // ｻｲｽﾞ
     163, 147, 28, 14},
    {IDC_MAIN_SIZE_PERCENT, kButton, kPushRadio, "\xCA\xDF\xB0\xBE\xDD\xC4",  // ﾊﾟｰｾﾝﾄ
     191, 147, 35, 14},
    {IDC_STATIC, kStatic, kChild | SS_ETCHEDFRAME | WS_GROUP, "", 6, 113, 227, 53},
    {IDC_MAIN_CREATE, kButton, kDefaultButton, "\x8D\xEC\x90\xAC", 71, 199, 79, 20},  // 作成
    {IDC_MAIN_EXIT, kButton, kPushButton, "\x8F\x49\x97\xB9", 154, 199, 79, 20},      // 終了
    {IDC_MAIN_KEEP_ASPECT, kButton, kCheckBox,
     "\x8F\x63\x89\xA1\x94\xE4\x88\xDB\x8E\x9D",  // 縦横比維持
     164, 119, 51, 12},
    {IDC_STATIC, kStatic, kLabel, "\x8C\xF8\x89\xCA", 129, 175, 14, 9},  // 効果
    {IDC_MAIN_EFFECT, kComboBox, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", 148, 173,
     84, 85},
    {IDC_MAIN_TIME_ENABLE, kButton, kCheckBox,
     "\x8E\x9E\x8A\xD4\x94\xCD\x88\xCD\x82\xF0\x8E\x77\x92\xE8\x82\xB7\x82\xE9",  // 時間範囲を指定する
     110, 92, 75, 11},
    {IDC_MAIN_TIME_SETTINGS, kButton, kPushButton, "\x90\xDD\x92\xE8", 190, 89, 43, 16},  // 設定
};

constexpr ExpectedControl kAboutControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 80, 57, 44, 15},
    {IDC_STATIC, kStatic, kChild | SS_ICON, "#102", 15, 15, 20, 20},
    {IDC_STATIC, kStatic, kLabel,
     // Pindarel ver 1.08\n\n動画の一覧画像を作成
     "Pindarel ver 1.08\n\n\x93\xAE\x89\xE6\x82\xCC\x88\xEA\x97\x97\x89\xE6\x91\x9C\x82\xF0\x8D\xEC"
     "\x90\xAC",
     49, 14, 90, 28},
    {IDC_ABOUT_HOMEPAGE, kButton, kPushButton,
     "\xCE\xB0\xD1\xCD\xDF\xB0\xBC\xDE",  // ﾎｰﾑﾍﾟｰｼﾞ
     22, 57, 45, 15},
};

constexpr ExpectedControl kJpegControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 83, 64, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 135, 64, 50, 14},
    {IDC_STATIC, kStatic, kLabel, "\x95\x69\x8E\xBF", 7, 15, 17, 8},  // 品質
    {IDC_JPEG_QUALITY, kTrackBar, kChild | TBS_HORZ | TBS_BOTTOM | WS_TABSTOP, "", 29, 12, 129, 13},
    {IDC_JPEG_QUALITY_VALUE, kStatic, kChild | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP,
     "", 164, 13, 21, 12},
    {IDC_JPEG_PROGRESSIVE, kButton, kCheckBox,
     "\x83\x76\x83\x8D\x83\x4F\x83\x8C\x83\x62\x83\x56\x83\x75",  // プログレッシブ
     125, 35, 60, 11},
};

constexpr ExpectedControl kFolderControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 94, 189, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 147, 189, 50, 14},
    {IDC_FOLDER_EXTENSIONS, kEdit, kTextEdit, "", 18, 21, 167, 14},
    {IDC_STATIC, kStatic, kLabel,
     // 複数の場合は、拡張子名を ' ； ' で区切ってください。\n[例] avi;wmv;mpg
     "\x95\xA1\x90\x94\x82\xCC\x8F\xEA\x8D\x87\x82\xCD\x81\x41\x8A\x67\x92\xA3\x8E\x71\x96\xBC"
     "\x82\xF0 ' \x81\x47 ' \x82\xC5\x8B\xE6\x90\xD8\x82\xC1\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82"
     "\xA2\x81\x42\n[\x97\xE1] avi;wmv;mpg",
     19, 39, 162, 16},
    {IDC_STATIC, kButton, kChild | BS_GROUPBOX,
     // 対象とする動画の拡張子
     "\x91\xCE\x8F\xDB\x82\xC6\x82\xB7\x82\xE9\x93\xAE\x89\xE6\x82\xCC\x8A\x67\x92\xA3\x8E\x71", 6,
     6, 191, 57},
    {IDC_STATIC, kButton, kChild | BS_GROUPBOX,
     "\x89\xE6\x91\x9C\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC",  // 画像ファイル名
     6, 71, 191, 111},
    {IDC_FOLDER_MOVIE_NAME, kButton, kChild | BS_AUTORADIOBUTTON | WS_GROUP,
     // 動画のファイル名と同じ
     "\x93\xAE\x89\xE6\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC6\x93\xAF\x82\xB6", 15,
     85, 84, 13},
    {IDC_FOLDER_ADD_EXT_SIZE, kButton, kCheckBox,
     // 拡張子とファイルサイズを付加 "file[ext][size]"
     "\x8A\x67\x92\xA3\x8E\x71\x82\xC6\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x54\x83\x43\x83\x59\x82"
     "\xF0\x95\x74\x89\xC1 \"file[ext][size]\"",
     34, 99, 150, 14},
    {IDC_FOLDER_SERIAL, kButton, kChild | BS_AUTORADIOBUTTON,
     // 「画像ファイル名」＋連番
     "\x81\x75\x89\xE6\x91\x9C\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x76\x81\x7B\x98\x41\x94"
     "\xD4",
     14, 117, 87, 13},
    {IDC_STATIC, kStatic, kLabel, "\x8A\x4A\x8E\x6E\x94\xD4\x8D\x86", 30, 141, 29, 9},  // 開始番号
    {IDC_FOLDER_START_NO, kEdit, kDigitsEdit, "", 67, 137, 37, 14},
    {IDC_FOLDER_START_NO_SPIN, kUpDown, kSpin, "", 101, 136, 9, 15},
    {IDC_STATIC, kStatic, kLabel, "\x8C\x85\x90\x94", 42, 158, 15, 9},  // 桁数
    {IDC_FOLDER_DIGITS, kEdit, kDigitsEdit, "", 67, 155, 37, 14},
    {IDC_FOLDER_DIGITS_SPIN, kUpDown, kSpin, "", 102, 155, 9, 15},
    {IDC_STATIC, kStatic, kLabel,
     // （0で桁数を考慮しない）
     "\x81\x69"
     "0\x82\xC5\x8C\x85\x90\x94\x82\xF0\x8D\x6C\x97\xB6\x82\xB5\x82\xC8\x82\xA2\x81\x6A",
     113, 159, 70, 9},
};

constexpr ExpectedControl kTimeControls[] = {
    {IDOK, kButton, kDefaultButton, "OK", 36, 85, 50, 14},
    {IDCANCEL, kButton, kPushButton, kCancel, 91, 85, 50, 14},
    {IDC_STATIC, kStatic, kLabel, "\x8A\x4A\x8E\x6E\x88\xCA\x92\x75", 6, 10, 30, 9},  // 開始位置
    {IDC_TIME_START_HOURS, kEdit, kDigitsEdit, "", 43, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kHours, 66, 11, 15, 8},
    {IDC_TIME_START_MINUTES, kEdit, kDigitsEdit, "", 87, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kMinutes, 110, 11, 8, 8},
    {IDC_TIME_START_SECONDS, kEdit, kDigitsEdit, "", 124, 7, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kSeconds, 147, 11, 8, 8},
    {IDC_STATIC, kStatic, kLabel, "\x8F\x49\x97\xB9\x88\xCA\x92\x75", 6, 38, 30, 9},  // 終了位置
    {IDC_TIME_END_HOURS, kEdit, kDigitsEdit, "", 43, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kHours, 66, 39, 15, 8},
    {IDC_TIME_END_MINUTES, kEdit, kDigitsEdit, "", 87, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kMinutes, 110, 39, 8, 8},
    {IDC_TIME_END_SECONDS, kEdit, kDigitsEdit, "", 124, 35, 19, 14},
    {IDC_STATIC, kStatic, kLabel, kSeconds, 147, 39, 8, 8},
    {IDC_STATIC, kStatic, kLabel,
     // ※終了位置を0にすると、終わりまでとなります。
     "\x81\xA6\x8F\x49\x97\xB9\x88\xCA\x92\x75\x82\xF0"
     "0\x82\xC9\x82\xB7\x82\xE9\x82\xC6\x81\x41\x8F\x49\x82\xED\x82\xE8\x82\xDC\x82\xC5\x82\xC6\x82"
     "\xC8\x82\xE8\x82\xDC\x82\xB7\x81\x42",
     21, 62, 142, 10},
};

}  // namespace

const char kDialogFace[] = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

const ExpectedDialog kExpectedDialogs[] = {
    {"main", IDD_MAIN, true,
     DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
     WS_EX_ACCEPTFILES, "Pindarel", "#104", 239, 225, IDC_MAIN_CREATE, kMainControls,
     std::size(kMainControls)},
    {"about", IDD_ABOUT, false, kOptionDialogStyle, 0,
     "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x8F\xEE\x95\xF1",  // バージョン情報
     "", 151, 85, IDOK, kAboutControls, std::size(kAboutControls)},
    {"jpeg", IDD_JPEG_SETTINGS, false, kOptionDialogStyle, 0,
     "JPEG\x90\xDD\x92\xE8",  // JPEG設定
     "", 193, 83, IDOK, kJpegControls, std::size(kJpegControls)},
    {"folder", IDD_FOLDER_SETTINGS, false, kOptionDialogStyle, 0,
     "\x83\x74\x83\x48\x83\x8B\x83\x5F\x95\xCF\x8A\xB7\x90\xDD\x92\xE8",  // フォルダ変換設定
     "", 203, 209, IDOK, kFolderControls, std::size(kFolderControls)},
    {"time", IDD_TIME_RANGE, false, kOptionDialogStyle, 0,
     "\x8E\x9E\x8A\xD4\x94\xCD\x88\xCD\x90\xDD\x92\xE8",  // 時間範囲設定
     "", 170, 105, IDOK, kTimeControls, std::size(kTimeControls)},
};

const size_t kExpectedDialogCount = std::size(kExpectedDialogs);

const ExpectedDialog* FindExpectedDialog(int dialogId) {
  for (const ExpectedDialog& dialog : kExpectedDialogs) {
    if (dialog.id == dialogId)
      return &dialog;
  }
  return nullptr;
}
