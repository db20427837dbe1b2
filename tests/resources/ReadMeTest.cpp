// ReadMe.txt as the build puts it beside the program: Japanese Windows' encoding and line ends,
// and a word on everything the program offers.
#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/common/TestFiles.h"

namespace {

constexpr UINT kJapaneseCodePage = 932;

std::string ReadMe() {
  return ReadWholeFile(BuiltProgramFolder() + "\\ReadMe.txt");
}

// A menu's item texts as shown ("&&" is one "&"), through every popup.
void CollectMenuTexts(HMENU menu, std::vector<std::string>& texts) {
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    char text[256] = {};
    if (GetMenuStringA(menu, index, text, sizeof(text), MF_BYPOSITION) > 0) {
      std::string shown = text;
      for (size_t at = shown.find("&&"); at != std::string::npos; at = shown.find("&&", at + 1))
        shown.erase(at, 1);
      texts.push_back(shown);
    }
    if (HMENU popup = GetSubMenu(menu, index))
      CollectMenuTexts(popup, texts);
  }
}

TEST(ReadMeTest, IsCodePage932WithCrlfLineEnds) {
  const std::string text = ReadMe();
  ASSERT_GT(text.size(), 1000u) << BuiltProgramFolder();
  EXPECT_GT(MultiByteToWideChar(kJapaneseCodePage, MB_ERR_INVALID_CHARS, text.data(),
                                static_cast<int>(text.size()), nullptr, 0),
            0);
  size_t lines = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines)
    ASSERT_EQ('\r', text[at - 1]) << "a bare LF at byte " << at;
  EXPECT_EQ('\n', text.back());
  EXPECT_GT(lines, 100u);
}

TEST(ReadMeTest, NamesEveryMenuItemDialogSwitchAndLibrary) {
  const std::string text = ReadMe();
  std::vector<std::string> items;
  for (int id : {IDR_MAIN_MENU, IDR_PREVIEW_MENU}) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    ASSERT_NE(nullptr, menu);
    CollectMenuTexts(menu, items);
    DestroyMenu(menu);
  }
  for (const char* other : {"バージョン情報",
                            "JPEG設定",
                            "フォルダ変換設定",
                            "時間範囲設定",
                            "一覧画像の設定",
                            "各コマに時刻を表示する",
                            "動画の情報をヘッダーに表示する",
                            "無地のコマ（暗転など）を避ける",
                            "PNG",
                            "ファイル変換",
                            "フォルダ変換",
                            "縦横比維持",
                            "時間範囲を指定する",
                            "Pindarel ver 1.08",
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
                            "/?",
                            "Pindarel.ini",
                            "Stamp",
                            "Header",
                            "SkipBlank",
                            "Png",
                            "FFmpeg",
                            "libjpeg-turbo",
                            "LGPL",
                            "licenses\\FFmpeg-COPYING.LGPLv2.1.txt",
                            "licenses\\libjpeg-turbo-LICENSE.md.txt",
                            "zlib",
                            "licenses\\zlib-copyright.txt"})
    items.push_back(other);
  for (const std::string& item : items)
    EXPECT_NE(std::string::npos, text.find(item)) << item;
}

}  // namespace
