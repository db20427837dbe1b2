#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "DialogWindow.h"
#include "ExpectedDialogs.h"
#include "base/Language.h"
#include "base/WideText.h"
#include "gtest/gtest.h"
#include "resources/resource.h"

namespace {

constexpr int kPointsPerInch = 72;
constexpr size_t kTextCapacity = 512;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Label(const ExpectedControl& control, size_t index) {
  char text[64];
  std::snprintf(text, sizeof(text), "control #%u (id %d, %s)", static_cast<unsigned>(index),
                control.id, control.className);
  return text;
}

std::string WindowText(HWND window) {
  char text[kTextCapacity] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

std::string ClassOf(HWND window) {
  char name[kTextCapacity] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

bool SameClass(const std::string& actual, const char* expected) {
  return lstrcmpiA(actual.c_str(), expected) == 0;
}

std::vector<HWND> ChildrenInZOrder(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool IsSpin(const ExpectedControl& control) {
  return SameClass(control.className, UPDOWN_CLASSA);
}

bool IsIcon(const ExpectedControl& control) {
  return SameClass(control.className, "Static") && (control.style & SS_TYPEMASK) == SS_ICON;
}

void ExpectRect(const RECT& expected, const RECT& actual) {
  EXPECT_EQ(expected.left, actual.left);
  EXPECT_EQ(expected.top, actual.top);
  EXPECT_EQ(expected.right, actual.right);
  EXPECT_EQ(expected.bottom, actual.bottom);
}

// The face and size English Windows gives its dialogs.
const char kEnglishFace[] = "MS Shell Dlg";
constexpr WORD kEnglishPointSize = 8;

// The dialogs of one language as the dialog manager must build them: the Japanese ones as
// ExpectedDialogs.cpp writes them out; the English ones with the texts, rectangles, caption and
// font of the English templates, and the default buttons of their Japanese twins (the twins'
// likeness is DialogTemplates.EnglishTwinsHoldTheJapaneseControls).
struct LanguageDialogs {
  Language language;
  const char* name;
  const char* face;
  WORD pointSize;
  std::vector<ExpectedDialog> dialogs;
  std::vector<DialogTemplate> templates;
  std::vector<std::vector<ExpectedControl>> controls;
};

const LanguageDialogs& JapaneseDialogs() {
  static const LanguageDialogs japanese = [] {
    LanguageDialogs set{Language::kJapanese, "Japanese", kDialogFace, kDialogPointSize, {}, {}, {}};
    set.dialogs.assign(kExpectedDialogs, kExpectedDialogs + kExpectedDialogCount);
    return set;
  }();
  return japanese;
}

const LanguageDialogs& EnglishDialogs() {
  static const LanguageDialogs english = [] {
    LanguageDialogs set{Language::kEnglish, "English", kEnglishFace, kEnglishPointSize, {}, {}, {}};
    // Sized first: the rows point into these.
    set.templates.resize(kExpectedDialogCount);
    set.controls.resize(kExpectedDialogCount);
    for (size_t d = 0; d < kExpectedDialogCount; ++d) {
      const ExpectedDialog& japanese = kExpectedDialogs[d];
      DialogTemplate& read = set.templates[d];
      if (!ReadDialogTemplate(GetModuleHandleA(nullptr), japanese.id, Language::kEnglish, &read))
        continue;
      for (const DialogTemplateItem& item : read.items) {
        set.controls[d].push_back({item.id, item.className.c_str(), item.style, item.text.c_str(),
                                   item.x, item.y, item.cx, item.cy});
      }
      set.dialogs.push_back({japanese.label, japanese.id, read.extended, read.style, read.exStyle,
                             read.caption.c_str(), read.menu.c_str(), read.cx, read.cy,
                             japanese.defaultButton, set.controls[d].data(),
                             set.controls[d].size()});
    }
    return set;
  }();
  return english;
}

std::vector<const LanguageDialogs*> BothLanguages() {
  return {&JapaneseDialogs(), &EnglishDialogs()};
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

// What every template of a dialog shares in either language: the frame, the menu, no class,
// the font's weight and style (the face and character set are each language's), and each
// control's id, class and styles in template order, with what `alsoEach` checks of each control.
void ExpectTheDialogsFrameAndControls(
    const ExpectedDialog& expected,
    const DialogTemplate& actual,
    BYTE charSet,
    const std::function<void(const ExpectedControl&, const DialogTemplateItem&)>& alsoEach) {
  EXPECT_EQ(expected.extended, actual.extended);
  EXPECT_EQ(Hex(expected.style), Hex(actual.style));
  EXPECT_EQ(Hex(expected.exStyle), Hex(actual.exStyle));
  EXPECT_EQ(0, actual.x);
  EXPECT_EQ(0, actual.y);
  EXPECT_EQ(expected.cx, actual.cx);
  EXPECT_EQ(expected.cy, actual.cy);
  EXPECT_EQ(expected.menu, actual.menu);
  EXPECT_EQ("", actual.className);
  EXPECT_EQ(0, actual.italic);
  if (actual.extended) {
    EXPECT_EQ(FW_NORMAL, actual.weight);
    EXPECT_EQ(charSet, actual.charSet);
  }
  ASSERT_EQ(expected.controlCount, actual.items.size());
  for (size_t i = 0; i < expected.controlCount; ++i) {
    const ExpectedControl& control = expected.controls[i];
    const DialogTemplateItem& item = actual.items[i];
    SCOPED_TRACE(Label(control, i));
    EXPECT_EQ(control.id, item.id);
    EXPECT_TRUE(SameClass(item.className, control.className)) << item.className;
    EXPECT_EQ(Hex(control.style), Hex(item.style));
    EXPECT_EQ(Hex(0), Hex(item.exStyle));
    alsoEach(control, item);
  }
}

// What the template itself holds, byte for byte as the resource compiler wrote it.
TEST(DialogTemplates, HoldExactlyTheExpectedControls) {
  for (size_t d = 0; d < kExpectedDialogCount; ++d) {
    const ExpectedDialog& expected = kExpectedDialogs[d];
    SCOPED_TRACE(expected.label);
    DialogTemplate actual;
    ASSERT_EQ(1, ReadDialogTemplate(GetModuleHandleA(nullptr), expected.id, Language::kJapanese,
                                    &actual));
    EXPECT_EQ(expected.caption, actual.caption);
    EXPECT_EQ(kDialogPointSize, actual.pointSize);
    EXPECT_EQ(kDialogFace, actual.face);
    // And each control's text and place exactly.
    ExpectTheDialogsFrameAndControls(
        expected, actual, SHIFTJIS_CHARSET,
        [](const ExpectedControl& control, const DialogTemplateItem& item) {
          EXPECT_EQ(control.text, item.text);
          EXPECT_EQ(control.x, item.x);
          EXPECT_EQ(control.y, item.y);
          EXPECT_EQ(control.cx, item.cx);
          EXPECT_EQ(control.cy, item.cy);
        });
  }
}

// Each English dialog is its Japanese twin in other words: the same frame and menu, the same
// controls in the same order with the same ids, classes and styles, inside the same dialog, a
// text wherever the Japanese has one, in ASCII (the English font has every ASCII glyph on any
// Windows), and the font English Windows uses.
TEST(DialogTemplates, EnglishTwinsHoldTheJapaneseControls) {
  for (size_t d = 0; d < kExpectedDialogCount; ++d) {
    const ExpectedDialog& japanese = kExpectedDialogs[d];
    SCOPED_TRACE(japanese.label);
    DialogTemplate english;
    ASSERT_EQ(1, ReadDialogTemplate(GetModuleHandleA(nullptr), japanese.id, Language::kEnglish,
                                    &english));
    EXPECT_FALSE(english.caption.empty());
    EXPECT_TRUE(IsAscii(english.caption)) << english.caption;
    EXPECT_EQ(kEnglishFace, english.face);
    EXPECT_EQ(kEnglishPointSize, english.pointSize);
    // Texts of their own, inside the dialog.
    ExpectTheDialogsFrameAndControls(
        japanese, english, DEFAULT_CHARSET,
        [&english](const ExpectedControl& control, const DialogTemplateItem& item) {
          EXPECT_EQ(*control.text == '\0', item.text.empty()) << item.text;
          if (IsIcon(control)) {
            EXPECT_EQ(control.text, item.text);
          }
          EXPECT_TRUE(IsAscii(item.text)) << item.text;
          EXPECT_GE(item.x, 0);
          EXPECT_GE(item.y, 0);
          EXPECT_LE(item.x + item.cx, english.cx);
          // A combo box's height holds its dropped list, which may reach past the dialog.
          if (!SameClass(item.className, "ComboBox")) {
            EXPECT_LE(item.y + item.cy, english.cy);
          }
        });
  }
}

// The dialog manager builds each dialog: caption, frame, font, client size and default button.
TEST(DialogManager, BuildsEachDialogWindow) {
  for (const LanguageDialogs* set : BothLanguages()) {
    SCOPED_TRACE(set->name);
    ASSERT_EQ(kExpectedDialogCount, set->dialogs.size());
    for (const ExpectedDialog& expected : set->dialogs) {
      SCOPED_TRACE(expected.label);
      DialogWindow dialog(expected.id, set->language);
      ASSERT_NE(nullptr, dialog.hwnd());
      HWND hwnd = dialog.hwnd();

      EXPECT_EQ(expected.caption, WindowText(hwnd));
      DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
      constexpr DWORD kFrameStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                     WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE;
      EXPECT_EQ(Hex(expected.style & kFrameStyles), Hex(style & kFrameStyles));
      DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
      EXPECT_EQ(Hex(expected.exStyle), Hex(exStyle & WS_EX_ACCEPTFILES));
      EXPECT_EQ(*expected.menu != '\0', GetMenu(hwnd) != nullptr);

      HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
      ASSERT_NE(nullptr, font);
      LOGFONTA logFont = {};
      ASSERT_NE(0, GetObjectA(font, sizeof(logFont), &logFont));
      EXPECT_STREQ(set->face, logFont.lfFaceName);
      HDC screen = GetDC(nullptr);
      int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
      EXPECT_EQ(-MulDiv(set->pointSize, pixelsPerInch, kPointsPerInch), logFont.lfHeight);

      RECT client = {};
      GetClientRect(hwnd, &client);
      RECT size = DialogUnitsToPixels(hwnd, 0, 0, expected.cx, expected.cy);
      EXPECT_EQ(size.right, client.right);
      EXPECT_EQ(size.bottom, client.bottom);

      LRESULT defaultId = SendMessageA(hwnd, DM_GETDEFID, 0, 0);
      EXPECT_EQ(DC_HASDEFID, HIWORD(defaultId));
      EXPECT_EQ(expected.defaultButton, LOWORD(defaultId));
    }
  }
}

// What the dialog manager and the controls themselves make of a template style: every control
// gets WS_EX_NOPARENTNOTIFY, an edit's border becomes a client edge, a combo box hands its
// scroll bar to its list, and sunken or etched-line statics draw a static edge.
void RuntimeStyles(const ExpectedControl& control, DWORD* style, DWORD* exStyle) {
  *style = control.style;
  *exStyle = WS_EX_NOPARENTNOTIFY;
  if (SameClass(control.className, "Edit") && (control.style & WS_BORDER)) {
    *style &= ~WS_BORDER;
    *exStyle |= WS_EX_CLIENTEDGE;
  }
  if (SameClass(control.className, "ComboBox"))
    *style &= ~WS_VSCROLL;
  if (SameClass(control.className, "Static")) {
    DWORD type = control.style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || (control.style & SS_SUNKEN))
      *exStyle |= WS_EX_STATICEDGE;
  }
}

// The id as the dialog manager hands it out: a plain template stores 16 bits.
int RuntimeId(const ExpectedDialog& dialog, const ExpectedControl& control) {
  return dialog.extended ? control.id : static_cast<WORD>(control.id);
}

bool KeepsDialogFont(const ExpectedControl& control) {
  if (SameClass(control.className, "Static")) {
    DWORD type = control.style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
  }
  return !IsSpin(control) && !SameClass(control.className, TRACKBAR_CLASSA);
}

bool IsSpinBuddy(const ExpectedDialog& dialog, size_t index) {
  return index + 1 < dialog.controlCount && IsSpin(dialog.controls[index + 1]);
}

// Entries the program puts into the effect combo box.
constexpr int kEffectCount = 6;
// Pixels an etched line may grow to hold its edge.
constexpr int kStaticEdgePx = 2;

void CheckRectangle(HWND dialog, const ExpectedDialog& expected, size_t index, HWND child) {
  const ExpectedControl& control = expected.controls[index];
  RECT want = DialogUnitsToPixels(dialog, control.x, control.y, control.cx, control.cy);
  RECT got = RectInParent(child);
  if (IsSpin(control) || IsSpinBuddy(expected, index))
    return;  // an up-down moves onto its buddy: UpDownsSitAtTheirBuddiesRightEdge
  if (IsIcon(control)) {
    // The static takes the icon's own size.
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.top, got.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), got.right - got.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), got.bottom - got.top);
    EXPECT_NE(0, SendMessageA(child, STM_GETICON, 0, 0));
    return;
  }
  if (SameClass(control.className, "ComboBox")) {
    // The window is the closed box; the template height also holds the dropped list, which
    // shows all the effects without scrolling and stays within the template.
    RECT dropped = {};
    SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&dropped), 2);
    int itemHeight = static_cast<int>(SendMessageA(child, CB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.top, got.top);
    EXPECT_EQ(want.right, got.right);
    EXPECT_EQ(got.top, dropped.top);
    EXPECT_LE(dropped.bottom, want.bottom);
    EXPECT_GE(dropped.bottom - got.bottom, kEffectCount * itemHeight);
    return;
  }
  if ((control.style & SS_TYPEMASK) == SS_ETCHEDHORZ && SameClass(control.className, "Static")) {
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.top, got.top);
    EXPECT_EQ(want.bottom, got.bottom);
    EXPECT_LE(got.right - want.right, kStaticEdgePx);
    EXPECT_GE(got.right, want.right);
    return;
  }
  ExpectRect(want, got);
}

// Every control exists in template order with its class, id, text, style, font and rectangle.
TEST(DialogManager, BuildsEveryControlAsTheTemplateSays) {
  for (const LanguageDialogs* set : BothLanguages()) {
    SCOPED_TRACE(set->name);
    for (const ExpectedDialog& expected : set->dialogs) {
      SCOPED_TRACE(expected.label);
      DialogWindow dialog(expected.id, set->language);
      ASSERT_NE(nullptr, dialog.hwnd());
      HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog.hwnd(), WM_GETFONT, 0, 0));
      std::vector<HWND> children = ChildrenInZOrder(dialog.hwnd());
      ASSERT_EQ(expected.controlCount, children.size());
      for (size_t i = 0; i < expected.controlCount; ++i) {
        const ExpectedControl& control = expected.controls[i];
        HWND child = children[i];
        SCOPED_TRACE(Label(control, i));
        EXPECT_TRUE(SameClass(ClassOf(child), control.className)) << ClassOf(child);
        EXPECT_EQ(RuntimeId(expected, control), GetDlgCtrlID(child));
        if (!IsIcon(control)) {
          EXPECT_EQ(control.text, WindowText(child));
        }
        DWORD style = 0, exStyle = 0;
        RuntimeStyles(control, &style, &exStyle);
        EXPECT_EQ(Hex(style), Hex(static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE))));
        EXPECT_EQ(Hex(exStyle), Hex(static_cast<DWORD>(GetWindowLongPtrA(child, GWL_EXSTYLE))));
        if (KeepsDialogFont(control)) {
          EXPECT_EQ(dialogFont, reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
        }
        CheckRectangle(dialog.hwnd(), expected, i, child);
      }
    }
  }
}

// Pixels by which an up-down overlaps its buddy's border.
constexpr int kBuddyBorderPx = 2;

// Each up-down takes the control before it as its buddy and moves to that buddy's right edge,
// taking its height; the buddy gives up the room.
TEST(DialogManager, UpDownsSitAtTheirBuddiesRightEdge) {
  for (const LanguageDialogs* set : BothLanguages()) {
    SCOPED_TRACE(set->name);
    int spins = 0;
    for (const ExpectedDialog& expected : set->dialogs) {
      SCOPED_TRACE(expected.label);
      DialogWindow dialog(expected.id, set->language);
      ASSERT_NE(nullptr, dialog.hwnd());
      for (size_t i = 1; i < expected.controlCount; ++i) {
        const ExpectedControl& spin = expected.controls[i];
        if (!IsSpin(spin))
          continue;
        ++spins;
        const ExpectedControl& buddy = expected.controls[i - 1];
        SCOPED_TRACE(Label(spin, i));
        HWND spinWindow = dialog.Item(spin.id);
        HWND buddyWindow = reinterpret_cast<HWND>(SendMessageA(spinWindow, UDM_GETBUDDY, 0, 0));
        ASSERT_EQ(dialog.Item(buddy.id), buddyWindow);
        RECT planned = DialogUnitsToPixels(dialog.hwnd(), buddy.x, buddy.y, buddy.cx, buddy.cy);
        RECT buddyRect = RectInParent(buddyWindow);
        RECT spinRect = RectInParent(spinWindow);
        EXPECT_EQ(planned.left, buddyRect.left);
        EXPECT_EQ(planned.top, buddyRect.top);
        EXPECT_EQ(planned.bottom, buddyRect.bottom);
        EXPECT_LT(buddyRect.right, planned.right);
        EXPECT_EQ(buddyRect.top, spinRect.top);
        EXPECT_EQ(buddyRect.bottom, spinRect.bottom);
        EXPECT_LE(buddyRect.right - kBuddyBorderPx, spinRect.left);
        EXPECT_GE(buddyRect.right, spinRect.left);
        EXPECT_LE(planned.right - kBuddyBorderPx, spinRect.right);
        EXPECT_GE(planned.right, spinRect.right);
      }
    }
    EXPECT_EQ(4, spins);
  }
}

// Tab moves through the tab stops in template order and wraps to the first.
TEST(DialogManager, TabOrderFollowsTemplateOrder) {
  for (const LanguageDialogs* set : BothLanguages()) {
    SCOPED_TRACE(set->name);
    for (const ExpectedDialog& expected : set->dialogs) {
      SCOPED_TRACE(expected.label);
      std::vector<int> stops;
      for (size_t i = 0; i < expected.controlCount; ++i) {
        if (expected.controls[i].style & WS_TABSTOP)
          stops.push_back(expected.controls[i].id);
      }
      ASSERT_FALSE(stops.empty());
      DialogWindow dialog(expected.id, set->language);
      ASSERT_NE(nullptr, dialog.hwnd());
      std::vector<int> visited;
      HWND current = dialog.Item(stops.front());
      for (size_t i = 0; i < stops.size(); ++i) {
        visited.push_back(GetDlgCtrlID(current));
        current = GetNextDlgTabItem(dialog.hwnd(), current, FALSE);
      }
      EXPECT_EQ(stops, visited);
      EXPECT_EQ(stops.front(), GetDlgCtrlID(current));
    }
  }
}

// Pushing one button of a radio group releases the others and leaves every other control alone;
// the check box between the folder dialog's pair is not part of it.
TEST(DialogManager, RadioGroupsExcludeEachOther) {
  struct RadioCase {
    int dialogId;
    std::vector<std::vector<int>> groups;
    int bystander;  // a check box that must keep its state, or 0
  };
  const RadioCase cases[] = {
      {IDD_MAIN,
       {{IDC_MAIN_FILE_MODE, IDC_MAIN_FOLDER_MODE},
        {IDC_MAIN_BMP, IDC_MAIN_JPEG, IDC_MAIN_PNG},
        {IDC_MAIN_SIZE_PIXELS, IDC_MAIN_SIZE_PERCENT}},
       IDC_MAIN_KEEP_ASPECT},
      {IDD_FOLDER_SETTINGS, {{IDC_FOLDER_MOVIE_NAME, IDC_FOLDER_SERIAL}}, IDC_FOLDER_ADD_EXT_SIZE},
  };
  for (const RadioCase& test : cases) {
    SCOPED_TRACE(FindExpectedDialog(test.dialogId)->label);
    DialogWindow dialog(test.dialogId, Language::kJapanese);
    ASSERT_NE(nullptr, dialog.hwnd());
    ShowWindow(dialog.hwnd(), SW_SHOWNA);
    auto checked = [&](int id) {
      return SendMessageA(dialog.Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    auto click = [&](int id) { SendMessageA(dialog.Item(id), BM_CLICK, 0, 0); };
    SendMessageA(dialog.Item(test.bystander), BM_SETCHECK, BST_CHECKED, 0);
    for (const auto& group : test.groups)
      click(group.front());
    for (const auto& group : test.groups) {
      // Every button of the group in turn, then back to the first.
      std::vector<int> presses(group.begin() + 1, group.end());
      presses.push_back(group.front());
      for (int pressed : presses) {
        SCOPED_TRACE(pressed);
        click(pressed);
        for (int button : group)
          EXPECT_EQ(button == pressed, checked(button)) << button;
        for (const auto& other : test.groups) {
          if (other != group) {
            EXPECT_TRUE(checked(other.front())) << other.front();
          }
        }
        EXPECT_TRUE(checked(test.bystander));
      }
    }
  }
}

// Room a check box or radio button keeps left of its text: the box and the gap after it.
constexpr int kCheckBoxReservePx = 16;
// A push button's text keeps clear of its 3-D edge on each side.
constexpr int kPushButtonEdgePx = 2;
// A group box's title starts this far in from the frame and keeps as much room after it.
constexpr int kGroupBoxIndentPx = 8;

// What GetGlyphIndicesW reports for a character the font lacks.
constexpr WORD kMissingGlyph = 0xFFFF;

// Characters of `text` that the selected font has no glyph for.
std::wstring MissingGlyphs(HDC dc, const std::string& text) {
  std::wstring wide = WideFromUtf8(text.c_str());
  std::vector<WORD> glyphs(wide.size() + 1);
  GetGlyphIndicesW(dc, wide.c_str(), static_cast<int>(wide.size()), glyphs.data(),
                   GGI_MARK_NONEXISTING_GLYPHS);
  std::wstring missing;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] >= L' ' && glyphs[i] == kMissingGlyph)
      missing.push_back(wide[i]);
  }
  return missing;
}

// Every text shows whole in its control with the dialog font of its language, and the font has a
// glyph for each character (no boxes in place of Japanese text).
TEST(DialogManager, TextsFitTheirControls) {
  for (const LanguageDialogs* set : BothLanguages()) {
    SCOPED_TRACE(set->name);
    for (const ExpectedDialog& expected : set->dialogs) {
      SCOPED_TRACE(expected.label);
      DialogWindow dialog(expected.id, set->language);
      ASSERT_NE(nullptr, dialog.hwnd());
      HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog.hwnd(), WM_GETFONT, 0, 0));
      std::vector<HWND> children = ChildrenInZOrder(dialog.hwnd());
      ASSERT_EQ(expected.controlCount, children.size());
      HDC dc = GetDC(dialog.hwnd());
      HGDIOBJ previous = SelectObject(dc, font);
      EXPECT_EQ(L"", MissingGlyphs(dc, expected.caption));
      for (size_t i = 0; i < expected.controlCount; ++i) {
        const ExpectedControl& control = expected.controls[i];
        if (*control.text == '\0' || IsIcon(control))
          continue;
        SCOPED_TRACE(Label(control, i));
        EXPECT_EQ(L"", MissingGlyphs(dc, control.text));
        RECT client = {};
        GetClientRect(children[i], &client);
        RECT need = {0, 0, client.right, 0};
        const std::wstring wide = WideFromUtf8(control.text);
        int room = client.right;
        int height = client.bottom;
        if (SameClass(control.className, "Static")) {
          DrawTextW(dc, wide.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        } else {
          DrawTextW(dc, wide.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
          DWORD type = control.style & BS_TYPEMASK;
          bool boxed = (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) &&
                       !(control.style & BS_PUSHLIKE);
          if (type == BS_GROUPBOX) {
            room -= 2 * kGroupBoxIndentPx;
          } else if (boxed) {
            room -= kCheckBoxReservePx;
          } else {
            room -= 2 * kPushButtonEdgePx;
            height -= 2 * kPushButtonEdgePx;
          }
        }
        EXPECT_LE(need.right, room) << "text width";
        EXPECT_LE(need.bottom, height) << "text height";
      }
      SelectObject(dc, previous);
      ReleaseDC(dialog.hwnd(), dc);
    }
  }
}

}  // namespace
