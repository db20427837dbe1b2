/*
 * Reads the menu and icon resources of the test's own module and holds them against the values
 * written in the tests. For each language a LoadedMenu builds the menu; the preview bar, or each
 * popup of the main one, then goes to ExpectCommands, which reads the entries by position through
 * ReadItem. Popup handles belong to the loaded menu, so it must outlive their use. The icon tests
 * first examine the stored images, then load the icon at both sizes and draw it to count the
 * covered pixels.
 */
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Language.h"
#include "base/WideText.h"
#include "gtest/gtest.h"
#include "resources/resource.h"

namespace {

constexpr size_t kTextCapacity = 512;

// One entry of a menu in both languages: a command, a separator (id 0, no text) or a popup (id 0,
// with items). Both languages' menus are held to the same rows, so they have the same structure,
// the same command ids and the same states.
struct ExpectedItem {
  UINT id;
  // A null here is what marks a separator: ExpectCommands tests this field and not the id.
  const char* japanese;
  const char* english;
  bool grayed;
};

struct ExpectedPopup {
  const char* japanese;
  const char* english;
  std::vector<ExpectedItem> items;
};

// One entry as ReadItem found it. The text is a copy, but `popup` is borrowed from the menu and
// must not be destroyed on its own.
struct MenuItem {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;
};

MenuItem ReadItem(HMENU menu, UINT position) {
  WCHAR text[kTextCapacity] = {};
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  // The kind of entry and its text are asked for separately, so fType holds only MFT_ bits and the
  // text goes to the buffer.
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = kTextCapacity;
  MenuItem item;
  // TRUE makes the second argument a position and not a command id, which is the only way to reach
  // separators and popups. A failure is reported, and the item then keeps zeros and an empty text.
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << "position " << position;
  item.type = info.fType;
  item.state = info.fState;
  item.id = info.wID;
  item.popup = info.hSubMenu;
  item.text = Utf8FromWide(text);
  return item;
}

// A holder for a menu loaded from the resources in one language, asked for by language.
class LoadedMenu {
 public:
  // Each step runs only if the one before it succeeded, so a missing resource leaves the handle
  // null. Tests must check get() before using it.
  LoadedMenu(int id, Language language) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(id), LanguageId(language));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    menu_ = bytes ? LoadMenuIndirectW(bytes) : nullptr;
  }
  ~LoadedMenu() {
    if (menu_)
      DestroyMenu(menu_);
  }
  // The destructor destroys the menu, so a copy would destroy the same handle a second time.
  LoadedMenu(const LoadedMenu&) = delete;
  LoadedMenu& operator=(const LoadedMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_ = nullptr;
};

struct MenuLanguage {
  Language language;
  const char* name;
};
constexpr MenuLanguage kLanguages[] = {{Language::kJapanese, "Japanese"},
                                       {Language::kEnglish, "English"}};

const char* TextIn(Language language, const char* japanese, const char* english) {
  return language == Language::kJapanese ? japanese : english;
}

// Compares entries in order. The count is asserted first, so a menu of another length gives one
// clear failure instead of a mismatch in each following row.
void ExpectCommands(HMENU menu, Language language, const std::vector<ExpectedItem>& expected) {
  ASSERT_EQ(static_cast<int>(expected.size()), GetMenuItemCount(menu));
  for (UINT i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    MenuItem item = ReadItem(menu, i);
    EXPECT_EQ(nullptr, item.popup);
    // For a separator only the type bit and the absence of a popup matter; its id, text and state
    // are not compared.
    if (!expected[i].japanese) {
      EXPECT_EQ(static_cast<UINT>(MFT_SEPARATOR), item.type & MFT_SEPARATOR);
      continue;
    }
    // MFT_STRING is 0, so this equality also rules out other type bits, such as owner drawing,
    // radio marks and column breaks.
    EXPECT_EQ(static_cast<UINT>(MFT_STRING), item.type);
    EXPECT_EQ(expected[i].id, item.id);
    EXPECT_EQ(TextIn(language, expected[i].japanese, expected[i].english), item.text);
    EXPECT_EQ(0u, item.state & MFS_CHECKED);
    EXPECT_EQ(expected[i].grayed, (item.state & MFS_GRAYED) != 0);
  }
}

// The preview window's bar: three commands, no popups, only "Close" grayed.
TEST(MenuResources, PreviewMenuHoldsTheRunCommands) {
  // Texts are compared as the resource stores them, with each "&" in place; a shown "&" must
  // therefore be written "&&", as in "D&&D" of the main menu.
  const std::vector<ExpectedItem> items = {
      {IDM_PREVIEW_STOP, "中止(&S)", "&Stop", false},
      // 全て中止(&A)
      {IDM_PREVIEW_STOP_ALL, "全て中止(&A)", "Stop &All", false},
      // 閉じる(&C)
      {IDM_PREVIEW_CLOSE, "閉じる(&C)", "&Close", true},
  };
  for (const MenuLanguage& language : kLanguages) {
    SCOPED_TRACE(language.name);
    LoadedMenu menu(IDR_PREVIEW_MENU, language.language);
    ASSERT_NE(nullptr, menu.get());
    ExpectCommands(menu.get(), language.language, items);
  }
}

// The main dialog's bar: three popups with their commands, nothing checked or grayed.
TEST(MenuResources, MainMenuHoldsThePopupsAndCommands) {
  const std::vector<ExpectedPopup> popups = {
      {"ファイル(&F)", "&File", {{IDM_EXIT, "終了(&X)", "E&xit", false}}},
      {"オプション(&O)",
       "&Options",
       {
           {IDM_JPEG_SETTINGS, "JPEG設定(&J)", "&JPEG Settings...", false},
           // フォルダ変換設定(&F)
           {IDM_FOLDER_SETTINGS, "フォルダ変換設定(&F)", "&Folder Settings...", false},
           // 一覧画像の設定(&S)
           {IDM_SHEET_SETTINGS, "一覧画像の設定(&S)", "&Sheet Settings...", false},
           {0, nullptr, nullptr, false},
           // プレビューウィンドウを自動で閉じる(&C)
           {IDM_AUTO_CLOSE_PREVIEW, "プレビューウィンドウを自動で閉じる(&C)",
            "&Close the preview window when done", false},
           // ファイルをD&&D後、すぐに作成を開始する(&D)
           {IDM_START_AFTER_DROP, "ファイルをD&&D後、すぐに作成を開始する(&D)",
            "Start at once after a file is &dropped", false},
           // 上書き確認メッセージを表示する(&O)
           {IDM_CONFIRM_OVERWRITE, "上書き確認メッセージを表示する(&O)", "Ask before &overwriting",
            false},
           // 自動的に画像ファイル名を指定する(&N)
           {IDM_AUTO_IMAGE_NAME, "自動的に画像ファイル名を指定する(&N)",
            "Set the sheet's &name automatically", false},
           // 自動的に画像出力フォルダを指定する(&M)
           {IDM_AUTO_OUTPUT_FOLDER, "自動的に画像出力フォルダを指定する(&M)",
            "Set the output folder auto&matically", false},
           // フォルダ変換時、エラーメッセージを表示しない(&E)
           {IDM_QUIET_FOLDER_ERRORS, "フォルダ変換時、エラーメッセージを表示しない(&E)",
            "No &error messages in folder runs", false},
       }},
      {"ヘルプ(&H)",
       "&Help",
       {
           {IDM_HELP, "ヘルプ(&H)", "&Help", false},
           // バージョン情報(&A)
           {IDM_ABOUT, "バージョン情報(&A)", "&About Pindarel", false},
       }},
  };
  for (const MenuLanguage& language : kLanguages) {
    SCOPED_TRACE(language.name);
    LoadedMenu menu(IDR_MAIN_MENU, language.language);
    ASSERT_NE(nullptr, menu.get());
    // Checked before the loop, which reads one entry of the bar for each row.
    ASSERT_EQ(static_cast<int>(popups.size()), GetMenuItemCount(menu.get()));
    for (UINT i = 0; i < popups.size(); ++i) {
      SCOPED_TRACE("popup " + std::to_string(i));
      MenuItem bar = ReadItem(menu.get(), i);
      EXPECT_EQ(TextIn(language.language, popups[i].japanese, popups[i].english), bar.text);
      EXPECT_EQ(0u, bar.state & (MFS_CHECKED | MFS_GRAYED));
      // Has to stop the test here, because ExpectCommands needs a real menu to count and read.
      ASSERT_NE(nullptr, bar.popup);
      ExpectCommands(bar.popup, language.language, popups[i].items);
    }
  }
}

// The icon resource holds its own image for each size the program asks for.
TEST(IconResource, HoldsNativeImagesAt16And32) {
  HMODULE module = GetModuleHandleA(nullptr);
  // An icon is stored in two parts: the group is a directory that lists the images, and each image
  // is an RT_ICON resource with its own id.
  HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(IDI_PINDAREL), RT_GROUP_ICON);
  ASSERT_NE(nullptr, group);
  BYTE* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(nullptr, directory);
  for (int size : {16, 32}) {
    SCOPED_TRACE(size);
    // Picks the best match in the directory even if no image has the exact size. The width and
    // height checks below are what prove that a native one exists.
    int imageId = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(imageId), RT_ICON);
    ASSERT_NE(nullptr, image);
    auto header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(size, header->biWidth);
    EXPECT_EQ(2 * size, header->biHeight);  // colour image and mask
  }
}

// Loaded at each size, the icon draws a picture covering most of its square.
TEST(IconResource, LoadsAndDrawsAt16And32) {
  // Pixels still in this colour after drawing count as uncovered, so it has to be one the picture
  // hardly uses.
  constexpr COLORREF kBackground = RGB(255, 0, 255);
  // More than three quarters of the square is drawn.
  constexpr int kCoveredShareMultiplier = 3;
  // Multiplying both sides avoids a rounded division. At 16 pixels, covered * 4 must exceed 256 *
  // 3 = 768, so at least 193 pixels; at 32 it takes at least 769 of 1024.
  constexpr int kCoveredShareDivisor = 4;
  for (int size : {16, 32}) {
    SCOPED_TRACE(size);
    HICON icon =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PINDAREL),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(nullptr, icon);
    ICONINFO info = {};
    // GetIconInfo makes new bitmaps for the picture and the mask, and the caller must delete both.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectA(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(size, colour.bmWidth);
    EXPECT_EQ(size, colour.bmHeight);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to suit the screen and not `dc`: a new memory DC holds a monochrome bitmap, and one
    // made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(kBackground);
    RECT all = {0, 0, size, size};
    FillRect(dc, &all, brush);
    // DI_NORMAL applies the mask along with the picture, so transparent pixels leave the
    // background showing.
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    int covered = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x)
        covered += GetPixel(dc, x, y) != kBackground;
    }
    EXPECT_GT(covered * kCoveredShareDivisor, size * size * kCoveredShareMultiplier);
    // The bitmap must be out of the DC before it can be deleted, so the earlier one is put back
    // first.
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The icon was loaded without LR_SHARED, so it belongs to this test and is destroyed at the
    // end of each round.
    DestroyIcon(icon);
  }
}

}  // namespace
