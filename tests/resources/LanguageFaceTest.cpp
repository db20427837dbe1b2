// What the program shows in each language, read back through the wide window functions from
// windows its own code made: dialogs through ui/window/Dialog, the main menu through
// Window::UseMenu, a message box through TextBuffer; and the language it speaks unasked, which
// the ctest entries check under other locales than the Japanese one (PINDAREL_EXPECT_LANGUAGE).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DialogTemplate.h"
#include "DialogWindow.h"
#include "ExpectedDialogs.h"
#include "base/Language.h"
#include "base/ProgramText.h"
#include "base/TextBuffer.h"
#include "base/WideText.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/common/TestFiles.h"
#include "ui/window/Dialog.h"

namespace {

constexpr size_t kMenuTextCapacity = 256;

// Nothing but the program's way from a template to a dialog window.
class PlainDialog : public Dialog {};

struct LanguageCase {
  Language language;
  const char* name;
};
constexpr LanguageCase kLanguages[] = {{Language::kJapanese, "Japanese"},
                                       {Language::kEnglish, "English"}};

// Puts back the language that was in use before the test.
class LanguageFace : public testing::Test {
 protected:
  void TearDown() override { ProgramText::Use(before_); }

  const Language before_ = ProgramText::InUse();
};

std::wstring WideText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(length + 1, L'\0');
  text.resize(GetWindowTextW(window, &text[0], length + 1));
  return text;
}

std::vector<HWND> ChildrenInZOrder(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool IsIcon(const DialogTemplateItem& item) {
  return lstrcmpiA(item.className.c_str(), "Static") == 0 && (item.style & SS_TYPEMASK) == SS_ICON;
}

TEST_F(LanguageFace, DialogsReadBackAsTheirTemplatesInEachLanguage) {
  InitDialogControls();
  for (const LanguageCase& language : kLanguages) {
    SCOPED_TRACE(language.name);
    ProgramText::Use(language.language);
    for (size_t d = 0; d < kExpectedDialogCount; ++d) {
      const int id = kExpectedDialogs[d].id;
      SCOPED_TRACE(kExpectedDialogs[d].label);
      DialogTemplate wanted;
      ASSERT_EQ(1, ReadDialogTemplate(GetModuleHandleW(nullptr), id, language.language, &wanted));
      PlainDialog dialog;
      ASSERT_TRUE(dialog.CreateModeless(id, nullptr));
      EXPECT_EQ(wanted.wideCaption, WideText(dialog.Hwnd()));
      const std::vector<HWND> children = ChildrenInZOrder(dialog.Hwnd());
      ASSERT_EQ(wanted.items.size(), children.size());
      for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        if (!IsIcon(wanted.items[i])) {
          EXPECT_EQ(wanted.items[i].wideText, WideText(children[i]));
        }
      }
    }
  }
}

// Every item text of a menu and its popups, as GetMenuStringW gives it.
void CollectMenuTexts(HMENU menu, std::vector<std::wstring>& texts) {
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    WCHAR text[kMenuTextCapacity] = {};
    GetMenuStringW(menu, index, text, kMenuTextCapacity, MF_BYPOSITION);
    texts.push_back(text);
    if (HMENU popup = GetSubMenu(menu, index))
      CollectMenuTexts(popup, texts);
  }
}

std::vector<std::wstring> MenuResourceTexts(int id, Language language) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found =
      FindResourceExW(module, MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(id), LanguageId(language));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  HMENU menu = loaded ? LoadMenuIndirectW(LockResource(loaded)) : nullptr;
  std::vector<std::wstring> texts;
  if (menu) {
    CollectMenuTexts(menu, texts);
    DestroyMenu(menu);
  }
  return texts;
}

TEST_F(LanguageFace, TheMainMenuReadsBackInEachLanguage) {
  const struct {
    Language language;
    const wchar_t* file;
  } firsts[] = {{Language::kJapanese, L"ファイル(&F)"}, {Language::kEnglish, L"&File"}};
  for (const auto& expected : firsts) {
    SCOPED_TRACE(expected.file);
    ProgramText::Use(expected.language);
    PlainDialog main;
    ASSERT_TRUE(main.CreateModeless(IDD_MAIN, nullptr));
    ASSERT_TRUE(main.UseMenu(IDR_MAIN_MENU));
    std::vector<std::wstring> shown;
    CollectMenuTexts(GetMenu(main.Hwnd()), shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(expected.file, shown.front());
    EXPECT_EQ(MenuResourceTexts(IDR_MAIN_MENU, expected.language), shown);
  }
}

// A message box of this process read with the wide functions from another thread, then
// answered with OK.
struct WideBox {
  std::wstring text;
  std::wstring caption;
};

constexpr int kMessageTextId = 0xFFFF;
constexpr int kWatchStepMs = 10;

BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
  WCHAR name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(window) &&
      GetDlgItem(window, kMessageTextId)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Runs `show` on this thread while a watcher reads and answers the first box it puts up.
std::vector<WideBox> BoxesShownBy(void (*show)()) {
  std::vector<WideBox> boxes;
  std::atomic<bool> done{false};
  const DWORD threadId = GetCurrentThreadId();
  std::thread watcher([&] {
    while (!done) {
      HWND box = nullptr;
      EnumThreadWindows(threadId, FindMessageBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        WideBox seen;
        seen.text = WideText(GetDlgItem(box, kMessageTextId));
        seen.caption = WideText(box);
        boxes.push_back(seen);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(kWatchStepMs);
    }
  });
  show();
  done = true;
  watcher.join();
  return boxes;
}

TEST_F(LanguageFace, TheForbiddenCharactersBoxSpeaksEachLanguage) {
  for (const LanguageCase& language : kLanguages) {
    SCOPED_TRACE(language.name);
    ProgramText::Use(language.language);
    const std::vector<WideBox> boxes = BoxesShownBy([] {
      TextBuffer name;
      name.Assign("a:b");
      EXPECT_FALSE(name.CheckFileNameChars(1));
    });
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(WideFromUtf8(ProgramText::Of(language.language, IDS_FORBIDDEN_CHARS)), boxes[0].text);
    EXPECT_EQ(WideFromUtf8(ProgramText::Of(language.language, IDS_FORBIDDEN_CHARS_CAPTION)),
              boxes[0].caption);
  }
  // The two are told apart at all.
  EXPECT_STRNE(ProgramText::Of(Language::kJapanese, IDS_FORBIDDEN_CHARS),
               ProgramText::Of(Language::kEnglish, IDS_FORBIDDEN_CHARS));
}

// Unasked, the program speaks Japanese where Windows' display language is Japanese and English
// everywhere else; Wine takes that language from the Unix locale. The ctest entry says which
// language its locale must give, so that a wrong mapping fails too.
TEST_F(LanguageFace, UnaskedItSpeaksWindowsDisplayLanguage) {
  const LANGID ui = GetUserDefaultUILanguage();
  char shown[16];
  std::snprintf(shown, sizeof(shown), "0x%04X", ui);
  RecordProperty("UserDefaultUILanguage", shown);
  std::printf("GetUserDefaultUILanguage() = %s under LANG=%s\n", shown,
              EnvironmentText("LANG").c_str());
  const Language expected =
      PRIMARYLANGID(ui) == LANG_JAPANESE ? Language::kJapanese : Language::kEnglish;
  EXPECT_EQ(expected, SystemLanguage());
  EXPECT_EQ(expected, Resolve(LanguageChoice::kSystem));
  // No test chooses one for good, so the one in use is still the one chosen at start.
  EXPECT_EQ(expected, before_);

  const std::string told = EnvironmentText("PINDAREL_EXPECT_LANGUAGE");
  if (told.empty())
    return;  // run by hand: the mapping alone
  ASSERT_TRUE(told == "ja" || told == "en") << told;
  EXPECT_EQ(told == "ja" ? Language::kJapanese : Language::kEnglish, ProgramText::InUse());
}

}  // namespace
