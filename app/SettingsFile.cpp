#include "app/SettingsFile.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppSettings.h"
#include "base/CodePage932.h"
#include "base/FileWriter.h"
#include "base/Language.h"
#include "base/ModuleFolder.h"
#include "base/PathLimits.h"
#include "base/ProfileReader.h"
#include "base/TextBuffer.h"
#include "base/TextSeparators.h"
#include "resources/resource.h"
#include "ui/window/Dialog.h"

namespace {

constexpr const char kSection[] = "set";
constexpr const char kSectionLine[] = "[set]\r\n";
// The main dialog's text fields are read and written through buffers of this capacity.
constexpr int kItemTextCapacity = 511;
// Room for "=", a signed 32-bit number, CR LF and the terminator after the key.
constexpr int kIntLineExtra = 20;
// A text value read whole before it is cut to its field.
constexpr int kValueCapacity = 2047;
// The file stays code page 932, as earlier versions read and wrote it. A text that code page
// cannot hold is written there as well as it can be, and exactly, in UTF-8, under the key's name
// with this after it.
constexpr const char kCompanionSuffix[] = "Utf8";
constexpr const char kKeyLanguage[] = "Language";
constexpr const char kLanguageJapanese[] = "ja";
constexpr const char kLanguageEnglish[] = "en";

constexpr const char kKeyWinX[] = "winx";
constexpr const char kKeyWinY[] = "winy";
// Either coordinate at this value (or missing) centres the main dialog.
constexpr int kNoPosition = -1;
// Defaults of the main dialog's keys: file mode, JPEG, "image", 30 x 30 percent, 5 columns,
// 2 rows, aspect kept, no effect, no time window.
constexpr int kFileMode = 0;
constexpr int kJpegType = 1;
constexpr const char kDefaultImageName[] = "image";
constexpr int kDefaultCellSize = 30;
constexpr int kDefaultColumns = 5;
constexpr int kDefaultRows = 2;
constexpr int kChecked = 1;
constexpr int kUnchecked = 0;
constexpr int kPercentSize = 1;
constexpr int kNoEffect = 0;
constexpr WPARAM kNoSelection = static_cast<WPARAM>(-1);

// How a key is loaded into and saved from the main dialog or the settings block.
enum class Kind {
  kNumber32,        // a 32-bit settings field, stored as a signed number
  kNumber16,        // a 16-bit settings field: low 16 bits in, widened without sign out
  kRadioPair,       // 0 checks `control`, anything else `control` + 1; saved as 0 or 1
  kImageType,       // ImgType: a kRadioPair of BMP and JPEG, saved as JPEG's 1 when PNG is chosen
  kPngChoice,       // Png: non-zero checks PNG alone; saved only when PNG is chosen
  kOnOff,           // a settings switch: non-zero is on; saved as 1 and only when on
  kNumberWhenSet,   // a 32-bit settings field saved only when not 0
  kItemText,        // the text of an edit field
  kItemNumber,      // an edit field holding an unsigned number (0 when empty or not a number)
  kCheckBox,        // non-zero checks the box; saved as 0 or 1
  kComboSelection,  // the selected index of a combo box; -1 when nothing is selected
  kExtensionList,   // settings.Dir_ExtName, read within its own capacity
  kLanguage,        // settings.language: "ja" or "en"; saved only when one of them is chosen
};

struct SettingKey {
  const char* key;
  Kind kind;
  int control;                       // main dialog control, or first button of a radio pair
  uint32_t* field32;                 // kNumber32
  uint16_t* field16;                 // kNumber16
  int defaultNumber;                 // default of integer keys
  const char* defaultText;           // default of text keys
  TextBuffer* list = nullptr;        // kExtensionList
  bool* flag = nullptr;              // kOnOff
  LanguageChoice* choice = nullptr;  // kLanguage
};

// A signed field seen as its unsigned twin: the file holds the same 32 bits either way.
uint32_t* Bits32(int32_t* field) {
  return reinterpret_cast<uint32_t*>(field);
}

// Every key after "winx" and "winy", in file order; loading and saving walk the same list so
// every key read is written and every key written is read. The keys after Dir_Col are written
// only when set, so a file with all of them off is the file earlier versions wrote, and those
// versions read a PNG choice as JPEG.
constexpr int kKeyCount = 33;
std::array<SettingKey, kKeyCount> SettingKeys(AppSettingsBlock& settings) {
  return {{
      {"PrevWndW", Kind::kNumber32, 0, Bits32(&settings.PrevWndW), nullptr, kDefaultPrevWndW,
       nullptr},
      {"PrevWndH", Kind::kNumber32, 0, Bits32(&settings.PrevWndH), nullptr, kDefaultPrevWndH,
       nullptr},
      {"Option", Kind::kNumber16, 0, nullptr, &settings.OptionFlags, kDefaultOptionFlags, nullptr},
      {"ConvFlag", Kind::kRadioPair, IDC_MAIN_FILE_MODE, nullptr, nullptr, kFileMode, nullptr},
      {"InFile", Kind::kItemText, IDC_MAIN_INPUT_PATH, nullptr, nullptr, 0, ""},
      {"OutDir", Kind::kItemText, IDC_MAIN_OUTPUT_FOLDER, nullptr, nullptr, 0, ""},
      {"OutFile", Kind::kItemText, IDC_MAIN_IMAGE_NAME, nullptr, nullptr, 0, kDefaultImageName},
      {"ImgType", Kind::kImageType, IDC_MAIN_BMP, nullptr, nullptr, kJpegType, nullptr},
      {"JPEGQuality", Kind::kNumber16, 0, nullptr, &settings.JPEGQuality, kDefaultJPEGQuality,
       nullptr},
      {"Progress", Kind::kNumber16, 0, nullptr, &settings.Progress, 0, nullptr},
      {"Width", Kind::kItemNumber, IDC_MAIN_WIDTH, nullptr, nullptr, kDefaultCellSize, nullptr},
      {"Height", Kind::kItemNumber, IDC_MAIN_HEIGHT, nullptr, nullptr, kDefaultCellSize, nullptr},
      {"Col", Kind::kItemNumber, IDC_MAIN_COLUMNS, nullptr, nullptr, kDefaultColumns, nullptr},
      {"Row", Kind::kItemNumber, IDC_MAIN_ROWS, nullptr, nullptr, kDefaultRows, nullptr},
      {"Aspect", Kind::kCheckBox, IDC_MAIN_KEEP_ASPECT, nullptr, nullptr, kChecked, nullptr},
      {"SizeType", Kind::kRadioPair, IDC_MAIN_SIZE_PIXELS, nullptr, nullptr, kPercentSize, nullptr},
      {"Effect", Kind::kComboSelection, IDC_MAIN_EFFECT, nullptr, nullptr, kNoEffect, nullptr},
      {"TimeEnable", Kind::kCheckBox, IDC_MAIN_TIME_ENABLE, nullptr, nullptr, kUnchecked, nullptr},
      {"TimeStart", Kind::kNumber32, 0, &settings.TimeStart, nullptr, 0, nullptr},
      {"TimeEnd", Kind::kNumber32, 0, &settings.TimeEnd, nullptr, 0, nullptr},
      {"Dir_ExtName", Kind::kExtensionList, 0, nullptr, nullptr, 0, kDefaultDirExtName,
       &settings.Dir_ExtName},
      {"Dir_Flag", Kind::kNumber16, 0, nullptr, &settings.Dir_Flag, 0, nullptr},
      {"Dir_ExFlag", Kind::kNumber16, 0, nullptr, &settings.Dir_ExFlag, 0, nullptr},
      {"Dir_StartNo", Kind::kNumber32, 0, Bits32(&settings.Dir_StartNo), nullptr, 0, nullptr},
      {"Dir_Col", Kind::kNumber16, 0, nullptr, &settings.Dir_Col, 0, nullptr},
      {"Stamp", Kind::kOnOff, 0, nullptr, nullptr, 0, nullptr, nullptr, &settings.Stamp},
      {"Header", Kind::kOnOff, 0, nullptr, nullptr, 0, nullptr, nullptr, &settings.Header},
      {"SkipBlank", Kind::kOnOff, 0, nullptr, nullptr, 0, nullptr, nullptr, &settings.SkipBlank},
      {"Every", Kind::kNumberWhenSet, 0, Bits32(&settings.EverySeconds), nullptr, 0, nullptr},
      {"SkipExisting", Kind::kOnOff, 0, nullptr, nullptr, 0, nullptr, nullptr,
       &settings.SkipExisting},
      {"Recurse", Kind::kOnOff, 0, nullptr, nullptr, 0, nullptr, nullptr, &settings.Recurse},
      // After ImgType, which it overrides.
      {"Png", Kind::kPngChoice, IDC_MAIN_PNG, nullptr, nullptr, 0, nullptr},
      // Last, so that every key before it stays where earlier versions wrote it.
      {kKeyLanguage, Kind::kLanguage, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
       &settings.language},
  }};
}

// The file path from the folder; false when the executable's folder is unknown, so that no
// settings file lands in the root of the current drive.
bool BuildPath(TextBuffer& path, const char* folder) {
  if (folder) {
    path.Assign(folder);
  } else if (!GetModuleFolder(path)) {
    return false;
  }
  path.Append(kPathSeparator);
  path.Append(kSettingsFileName);
  return true;
}

// Checks exactly one button of a pair, so a dialog loaded twice never shows both.
void CheckPair(Dialog& dialog, int firstButton, int value) {
  dialog.CheckButton(firstButton, value ? BST_UNCHECKED : BST_CHECKED);
  dialog.CheckButton(firstButton + 1, value ? BST_CHECKED : BST_UNCHECKED);
}

std::string CompanionKey(const char* key) {
  return std::string(key) + kCompanionSuffix;
}

// A text key into `destination`, which never grows: a longer text is cut to its capacity. The
// UTF-8 companion is taken only while the key still holds what was written beside it: a file an
// earlier version rewrote, or a person edited, reads as its key says.
void LoadText(const ProfileReader& reader, const SettingKey& key, TextBuffer& destination) {
  TextBuffer companion;
  companion.Reserve(kValueCapacity);
  if (reader.GetBytes(CompanionKey(key.key).c_str(), companion, "") > 0) {
    std::string written;
    CodePage932FromUtf8(companion.Chars(), written);
    TextBuffer stored;
    stored.Reserve(kValueCapacity);
    reader.GetBytes(key.key, stored, "");
    if (!written.empty() && written == stored.Chars()) {
      destination.AssignWithinCapacity(companion.Chars(), companion.Length());
      return;
    }
  }
  TextBuffer value;
  value.Reserve(kValueCapacity);
  reader.GetString(key.key, value, key.defaultText);
  destination.AssignWithinCapacity(value.Chars(), value.Length());
}

LanguageChoice ReadLanguage(const ProfileReader& reader) {
  TextBuffer value;
  reader.GetString(kKeyLanguage, value, "");
  // As /lang takes them: "JA" is "ja".
  if (value.CompareIgnoreCase(kLanguageJapanese) == 0)
    return LanguageChoice::kJapanese;
  if (value.CompareIgnoreCase(kLanguageEnglish) == 0)
    return LanguageChoice::kEnglish;
  return LanguageChoice::kSystem;
}

void LoadKey(Dialog& dialog, const ProfileReader& reader, const SettingKey& key, TextBuffer& text) {
  if (key.kind == Kind::kItemText) {
    LoadText(reader, key, text);
    dialog.SetItemText(key.control, text.Chars());
    return;
  }
  if (key.kind == Kind::kExtensionList) {
    LoadText(reader, key, *key.list);
    return;
  }
  if (key.kind == Kind::kLanguage) {
    *key.choice = ReadLanguage(reader);
    return;
  }
  const int value = reader.GetInt(key.key, key.defaultNumber);
  switch (key.kind) {
    case Kind::kNumber32:
      *key.field32 = static_cast<uint32_t>(value);
      break;
    case Kind::kNumber16:
      *key.field16 = static_cast<uint16_t>(value);
      break;
    case Kind::kRadioPair:
    case Kind::kImageType:
      CheckPair(dialog, key.control, value);
      break;
    case Kind::kPngChoice:
      if (value)
        CheckRadioButton(dialog.Hwnd(), IDC_MAIN_BMP, IDC_MAIN_PNG, IDC_MAIN_PNG);
      else
        dialog.CheckButton(key.control, BST_UNCHECKED);
      break;
    case Kind::kOnOff:
      *key.flag = value != 0;
      break;
    case Kind::kNumberWhenSet:
      *key.field32 = static_cast<uint32_t>(value);
      break;
    case Kind::kItemNumber:
      dialog.SetItemInt(key.control, static_cast<UINT>(value), FALSE);
      break;
    case Kind::kCheckBox:
      dialog.CheckButton(key.control, value ? BST_CHECKED : BST_UNCHECKED);
      break;
    case Kind::kComboSelection:
      // An index past the list leaves the combo box without a selection. Wine keeps the old
      // selection there, so it is cleared explicitly.
      if (dialog.SendItemMessage(key.control, CB_SETCURSEL, static_cast<WPARAM>(value), 0) ==
          CB_ERR) {
        dialog.SendItemMessage(key.control, CB_SETCURSEL, kNoSelection, 0);
      }
      break;
    default:
      break;
  }
}

void WriteInt(FileWriter& writer, const char* key, int value) {
  TextBuffer line;
  line.Reserve(static_cast<int>(std::strlen(key)) + kIntLineExtra);
  std::snprintf(line.Chars(), static_cast<size_t>(line.Size()), "%s=%d\r\n", key, value);
  writer.WriteText(line.Chars());
}

void WriteLine(FileWriter& writer, const char* key, const char* value) {
  writer.WriteText(key);
  writer.WriteText("=");
  writer.WriteText(value);
  writer.WriteNewLine();
}

// In code page 932, so that a text it holds is written as every earlier version wrote it; one it
// cannot hold also goes, exactly, into the companion key on the next line.
void WriteString(FileWriter& writer, const char* key, const char* text) {
  std::string bytes;
  const bool exact = CodePage932FromUtf8(text, bytes);
  WriteLine(writer, key, bytes.c_str());
  if (!exact)
    WriteLine(writer, CompanionKey(key).c_str(), text);
}

void SaveKey(Dialog& dialog, FileWriter& writer, const SettingKey& key, TextBuffer& text) {
  switch (key.kind) {
    case Kind::kNumber32:
      WriteInt(writer, key.key, static_cast<int32_t>(*key.field32));
      break;
    case Kind::kNumber16:
      WriteInt(writer, key.key, *key.field16);
      break;
    case Kind::kRadioPair:
      WriteInt(writer, key.key, dialog.IsButtonChecked(key.control + 1));
      break;
    case Kind::kImageType:
      WriteInt(writer, key.key,
               dialog.IsButtonChecked(IDC_MAIN_JPEG) || dialog.IsButtonChecked(IDC_MAIN_PNG));
      break;
    case Kind::kPngChoice:
      if (dialog.IsButtonChecked(key.control))
        WriteInt(writer, key.key, kChecked);
      break;
    case Kind::kOnOff:
      if (*key.flag)
        WriteInt(writer, key.key, kChecked);
      break;
    case Kind::kNumberWhenSet:
      if (*key.field32 != 0)
        WriteInt(writer, key.key, static_cast<int32_t>(*key.field32));
      break;
    case Kind::kItemText:
      text.Clear();
      dialog.GetItemText(key.control, text);
      WriteString(writer, key.key, text.Chars());
      break;
    case Kind::kItemNumber:
      WriteInt(writer, key.key, static_cast<int>(dialog.GetItemInt(key.control, FALSE)));
      break;
    case Kind::kCheckBox:
      WriteInt(writer, key.key, dialog.IsButtonChecked(key.control));
      break;
    case Kind::kComboSelection:
      WriteInt(writer, key.key,
               static_cast<int>(dialog.SendItemMessage(key.control, CB_GETCURSEL, 0, 0)));
      break;
    case Kind::kExtensionList:
      WriteString(writer, key.key, key.list->Chars());
      break;
    case Kind::kLanguage:
      if (*key.choice == LanguageChoice::kJapanese)
        WriteLine(writer, key.key, kLanguageJapanese);
      else if (*key.choice == LanguageChoice::kEnglish)
        WriteLine(writer, key.key, kLanguageEnglish);
      break;
  }
}

void Load(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder) {
  TextBuffer path(kPathCapacity);
  if (!BuildPath(path, folder)) {
    // Reading a file that cannot exist gives every key its default.
    path.Clear();
  }
  ProfileReader reader;
  reader.SetFile(path.Chars());
  reader.SetSection(kSection);

  const int x = reader.GetInt(kKeyWinX, kNoPosition);
  const int y = reader.GetInt(kKeyWinY, kNoPosition);
  if (x != kNoPosition && y != kNoPosition) {
    mainDialog.MoveTo(x, y);
  } else {
    mainDialog.Center(nullptr);
  }

  TextBuffer text(kItemTextCapacity);
  for (const SettingKey& key : SettingKeys(settings))
    LoadKey(mainDialog, reader, key, text);
}

void Save(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder) {
  TextBuffer path(kPathCapacity);
  if (!BuildPath(path, folder)) {
    return;
  }
  FileWriter writer;
  if (!writer.Open(path.Chars())) {
    return;
  }
  writer.WriteText(kSectionLine);

  POINT position = {kNoPosition, kNoPosition};
  mainDialog.GetNormalPosition(position);
  WriteInt(writer, kKeyWinX, position.x);
  WriteInt(writer, kKeyWinY, position.y);

  TextBuffer text(kItemTextCapacity);
  for (const SettingKey& key : SettingKeys(settings))
    SaveKey(mainDialog, writer, key, text);
  writer.Close();
}

}  // namespace

void LoadSettings(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder) {
  Load(mainDialog, settings, folder);
}

void SaveSettings(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder) {
  Save(mainDialog, settings, folder);
}

LanguageChoice LoadLanguageChoice(const char* folder) {
  TextBuffer path(kPathCapacity);
  if (!BuildPath(path, folder))
    return LanguageChoice::kSystem;
  ProfileReader reader;
  reader.SetFile(path.Chars());
  reader.SetSection(kSection);
  return ReadLanguage(reader);
}
