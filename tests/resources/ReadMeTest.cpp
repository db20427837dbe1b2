// ReadMe.txt and ReadMe-en.txt as the build puts them beside the program: the Japanese one in
// Japanese Windows' encoding, the English one in ASCII, both with Windows' line ends, and each a
// word on everything the program offers in its language.
#include <windows.h>

#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "ExpectedDialogs.h"
#include "base/Language.h"
#include "base/ProgramText.h"
#include "base/WideText.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/common/TestFiles.h"

namespace {

constexpr UINT kJapaneseCodePage = 932;
constexpr size_t kMenuTextCapacity = 256;

std::string ReadMe(const char* name) {
  return ReadWholeFile(BuiltProgramFolder() + "\\" + name);
}

// How a menu or button text shows: "&&" is one "&"; with `dropMarks`, a lone "&" (the underline
// of the access key) goes too.
std::string Shown(const std::string& text, bool dropMarks) {
  std::string shown;
  for (size_t at = 0; at < text.size(); ++at) {
    // Looks ahead for a pair before treating "&" as a mark. "D&&D(&D)" becomes "D&D(&D)" when
    // marks are kept and "D&D(D)" when they are dropped.
    if (text[at] == '&' && at + 1 < text.size() && text[at + 1] == '&') {
      shown.push_back('&');
      // Steps over the second "&" of the pair, which would otherwise be taken for a mark of its
      // own.
      ++at;
    } else if (text[at] != '&' || !dropMarks) {
      shown.push_back(text[at]);
    }
  }
  return shown;
}

// A menu's item texts as shown, through every popup.
void CollectMenuTexts(HMENU menu, bool dropMarks, std::vector<std::string>& texts) {
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    WCHAR text[kMenuTextCapacity] = {};
    // Separators have no text and give 0 here. They must stay out of the list, since an empty name
    // would be found in any text.
    if (GetMenuStringW(menu, index, text, kMenuTextCapacity, MF_BYPOSITION) > 0)
      texts.push_back(Shown(Utf8FromWide(text), dropMarks));
    if (HMENU popup = GetSubMenu(menu, index))
      CollectMenuTexts(popup, dropMarks, texts);
  }
}

// Returns nothing because ASSERT_NE needs a void function. A failed assertion leaves only this
// function; the calling test goes on with the texts gathered so far.
void CollectMenusOf(Language language, bool dropMarks, std::vector<std::string>& texts) {
  HMODULE module = GetModuleHandleW(nullptr);
  for (int id : {IDR_MAIN_MENU, IDR_PREVIEW_MENU}) {
    HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(id), LanguageId(language));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    // The menu is built in memory from the template and belongs to this function. DestroyMenu
    // frees its popups with it, so the texts are copied out first.
    HMENU menu = loaded ? LoadMenuIndirectW(LockResource(loaded)) : nullptr;
    ASSERT_NE(nullptr, menu) << id;
    CollectMenuTexts(menu, dropMarks, texts);
    DestroyMenu(menu);
  }
}

// Every dialog's caption and the label of every option in it: check boxes, radio buttons and
// group boxes.
void CollectDialogTexts(Language language, std::vector<std::string>& texts) {
  // The table supplies just the ids and the labels for messages. The texts themselves come from
  // the templates in the resources, so a changed label is looked for in the ReadMe without an edit
  // here.
  for (size_t d = 0; d < kExpectedDialogCount; ++d) {
    DialogTemplate dialog;
    ASSERT_EQ(
        1, ReadDialogTemplate(GetModuleHandleW(nullptr), kExpectedDialogs[d].id, language, &dialog))
        << kExpectedDialogs[d].label;
    texts.push_back(dialog.caption);
    for (const DialogTemplateItem& item : dialog.items) {
      // Button types are values in the low bits, not separate flags: BS_AUTOCHECKBOX is 3 and
      // BS_GROUPBOX is 7, so testing single bits would mix them up. The mask also removes the
      // other style bits before the comparison.
      const DWORD type = item.style & BS_TYPEMASK;
      const bool option =
          type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_GROUPBOX;
      // The class is checked too, because the same low style bits mean something else in other
      // control classes. Options without a label are left out, as an empty name would match
      // anywhere.
      if (lstrcmpiA(item.className.c_str(), "Button") == 0 && option && !item.text.empty())
        texts.push_back(Shown(item.text, true));
    }
  }
}

// What both ReadMes name as they are: switches, keys, files and libraries.
const char* const kNamedInBoth[] = {"Pindarel ver 1.08",
                                    "/run",
                                    "/out:",
                                    "/name:",
                                    "/bmp",
                                    "/jpeg",
                                    "/png",
                                    "/stamp",
                                    "/header",
                                    "/skipblank",
                                    "/overwrite",
                                    "/lang:ja|en",
                                    "/?",
                                    "Windows 11",
                                    "1903",
                                    "UTF-8",
                                    "Pindarel.ini",
                                    "Stamp",
                                    "Header",
                                    "SkipBlank",
                                    "Png",
                                    "Language",
                                    "Utf8",
                                    "ReadMe-en.txt",
                                    "FFmpeg",
                                    "libjpeg-turbo",
                                    "LGPL",
                                    "licenses\\FFmpeg-COPYING.LGPLv2.1.txt",
                                    "licenses\\libjpeg-turbo-LICENSE.md.txt",
                                    "zlib",
                                    "licenses\\zlib-copyright.txt"};

// Looks at the byte before each LF and counts the lines on the way. The text must not be empty,
// since back() needs a last character; both callers assert a size above 1000 first. At least 101
// line ends are required.
void ExpectCrlfLines(const std::string& text) {
  size_t lines = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines)
    ASSERT_EQ('\r', text[at - 1]) << "a bare LF at byte " << at;
  EXPECT_EQ('\n', text.back());
  EXPECT_GT(lines, 100u);
}

// A plain search that respects case, so "PNG" and "/png" are separate demands. Each missing name
// is reported, not just the first.
void ExpectNamed(const std::string& text, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    EXPECT_NE(std::string::npos, text.find(name)) << name;
}

TEST(ReadMeTest, IsCodePage932WithCrlfLineEnds) {
  const std::string text = ReadMe("ReadMe.txt");
  ASSERT_GT(text.size(), 1000u) << BuiltProgramFolder();
  // With MB_ERR_INVALID_CHARS the call returns 0 at a byte sequence that is not valid in the code
  // page. No output buffer is given, so it only measures the result.
  EXPECT_GT(MultiByteToWideChar(kJapaneseCodePage, MB_ERR_INVALID_CHARS, text.data(),
                                static_cast<int>(text.size()), nullptr, 0),
            0);
  ExpectCrlfLines(text);
}

TEST(ReadMeTest, NamesEveryMenuItemDialogSwitchAndLibrary) {
  // Compared in UTF-8, as the tests' texts are.
  const std::string bytes = ReadMe("ReadMe.txt");
  // One wide character per byte is always room enough, as a character of this code page takes one
  // or two bytes and becomes one UTF-16 unit. The resize then cuts the string to the count really
  // written.
  std::wstring wide(bytes.size(), L'\0');
  wide.resize(MultiByteToWideChar(kJapaneseCodePage, 0, bytes.data(),
                                  static_cast<int>(bytes.size()), &wide[0],
                                  static_cast<int>(wide.size())));
  const std::string text = Utf8FromWide(wide.c_str());
  std::vector<std::string> items;
  // Marks are kept here, so the Japanese ReadMe must give the menu texts with their access keys,
  // as in "ファイル(&F)".
  CollectMenusOf(Language::kJapanese, false, items);
  // These names are written out here, not read from the resources, so a renamed dialog or option
  // needs its entry changed by hand.
  for (const char* other :
       {"バージョン情報", "JPEG設定", "フォルダ変換設定", "時間範囲設定", "一覧画像の設定",
        "各コマに時刻を表示する", "動画の情報をヘッダーに表示する",
        "無地のコマ（暗転など）を避ける", "PNG", "ファイル変換", "フォルダ変換", "縦横比維持",
        "時間範囲を指定する", "Windows 10 バージョン 1903 以降"})
    items.push_back(other);
  items.insert(items.end(), std::begin(kNamedInBoth), std::end(kNamedInBoth));
  ExpectNamed(text, items);
}

TEST(ReadMeTest, EnglishIsAsciiWithCrlfLineEnds) {
  const std::string text = ReadMe("ReadMe-en.txt");
  ASSERT_GT(text.size(), 1000u) << BuiltProgramFolder();
  // Printable ASCII and the two line end characters are all that pass; a tab fails as well. The
  // test stops at the first other byte and gives its position.
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n') << "byte " << at;
  }
  ExpectCrlfLines(text);
}

// The English one names things as the English windows show them: menu items without their "&",
// dialog captions, option labels, and the texts of the messages it explains.
TEST(ReadMeTest, EnglishNamesEveryMenuItemDialogOptionSwitchAndLibrary) {
  const std::string text = ReadMe("ReadMe-en.txt");
  std::vector<std::string> items;
  // Marks are dropped, so "E&xit" is looked for as "Exit". Trailing dots stay: "&JPEG Settings..."
  // must appear as "JPEG Settings...".
  CollectMenusOf(Language::kEnglish, true, items);
  CollectDialogTexts(Language::kEnglish, items);
  // Asked for by language, so the texts are the English ones whichever language is in use during
  // the run.
  for (UINT id : {IDS_NO_VIDEO, IDS_UNSUPPORTED_FORMAT, IDS_STARTING_TITLE})
    items.push_back(ProgramText::Of(Language::kEnglish, id));
  for (const char* other : {"Windows 10 version 1903 or later", "code page 932", "Pixels",
                            "Percent", "Columns", "Rows", "Effect", "More contrast"})
    items.push_back(other);
  items.insert(items.end(), std::begin(kNamedInBoth), std::end(kNamedInBoth));
  ExpectNamed(text, items);
}

}  // namespace
