/*
 * Exercises the Dialog class against real dialogs, from binding and message answers to modal and
 * modeless lifetime and access to items. A Dialog object travels as the creation parameter, is
 * bound to its window at WM_INITDIALOG through the DWLP_USER slot, and receives messages through
 * DialogProc until WM_NCDESTROY. Tests either let Windows drive that path or call DialogProc
 * directly to see its raw answer. The binding and item tests use a template built in memory, while
 * the lifetime tests load the main dialog's resource and therefore register the common control
 * classes first.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "Recording.h"
#include "WindowTestSupport.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "ui/window/Dialog.h"

namespace {

const WORD kButtonAtom = 0x0080;
const WORD kEditAtom = 0x0081;
const int kEditId = 200;
const int kCheckId = 201;
const int kButtonId = 202;
const int kMissingTemplate = 9999;

// The main dialog's template: it has up-down controls, and no WS_VISIBLE, so a dialog made
// from it is shown only when asked. (Under Xvfb, without a window manager, hiding a shown
// top-level window costs Wine two seconds.)
const int kHiddenTemplate = IDD_MAIN;

// Has to run before a dialog is made from kHiddenTemplate: a control whose window class is not
// registered cannot be created, and the dialog would fail with it.
void RegisterControlClasses() {
  INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
}

// A modeless dialog of the test's own template, bound to `object` through DialogProc.
class ScopedDialog {
 public:
  // The object's address goes in as the creation parameter, which is how DialogProc learns at
  // WM_INITDIALOG which object to bind. Creation can fail, so tests assert get() before using the
  // window.
  explicit ScopedDialog(Dialog& object) {
    DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 100);
    builder.AddItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 150, 12, kEditId, kEditAtom,
                    L"");
    // A three-state box, because a plain check box has no indeterminate state for the button test
    // to set.
    builder.AddItem(BS_AUTO3STATE | WS_TABSTOP, 5, 20, 100, 12, kCheckId, kButtonAtom, L"check");
    builder.AddItem(BS_PUSHBUTTON | WS_TABSTOP, 5, 35, 50, 14, kButtonId, kButtonAtom, L"push");
    window_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), builder.Get(), nullptr,
                                         Dialog::DialogProc, reinterpret_cast<LPARAM>(&object));
  }
  // The tests declare the Dialog object before this holder, so the window is destroyed while the
  // object bound to it still exists.
  ~ScopedDialog() {
    if (IsWindow(window_)) {
      DestroyWindow(window_);
    }
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

using DialogLog = DispatchLog<Dialog, DWLP_USER>;

// Sent to a dialog after WM_NCDESTROY, as a late message.
const UINT kLateMessage = WM_USER + 9;

// Global because a hook procedure receives no context pointer. The entries outlive the messages
// they describe, so only their window and message number may be used later, not what their lParam
// points to.
std::vector<CWPSTRUCT> gSent;
LRESULT CALLBACK NoteSent(int code, WPARAM wParam, LPARAM lParam) {
  // Copied, as the system's structure is valid only during the hook call.
  gSent.push_back(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(DialogBinding, InitDialogBindsAndEarlierMessagesAnswerFalse) {
  DialogLog dialog;
  gSent.clear();
  // Installed before the dialog is made, since the messages of interest are sent during creation.
  // The thread id limits the hook to this thread.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteSent, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  ScopedDialog scoped(dialog);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(nullptr, scoped.get());

  // WM_SETFONT reaches the dialog before WM_INITDIALOG; the object does not see it.
  bool fontBeforeInit = false;
  for (const CWPSTRUCT& sent : gSent) {
    // The hook also sees messages to other windows of the thread, such as the dialog's own
    // controls.
    if (sent.hwnd != scoped.get()) {
      continue;
    }
    // Only what came before WM_INITDIALOG counts, so a later WM_SETFONT cannot satisfy the check.
    if (sent.message == WM_INITDIALOG) {
      break;
    }
    fontBeforeInit = fontBeforeInit || sent.message == WM_SETFONT;
  }
  EXPECT_TRUE(fontBeforeInit);
  ASSERT_FALSE(dialog.seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), dialog.seen[0].message);
  // Bound before the handler runs: hwnd and the user slot.
  EXPECT_EQ(scoped.get(), dialog.seen[0].hwnd);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), dialog.seen[0].binding);
  EXPECT_EQ(scoped.get(), dialog.Hwnd());
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), GetWindowLongPtrA(scoped.get(), DWLP_USER));

  // A dialog whose user slot is empty answers FALSE without a handler.
  const LONG_PTR bound = SetWindowLongPtrA(scoped.get(), DWLP_USER, 0);
  dialog.seen.clear();
  EXPECT_EQ(FALSE, Dialog::DialogProc(scoped.get(), WM_COMMAND, IDOK, 0));
  EXPECT_TRUE(dialog.seen.empty());
  SetWindowLongPtrA(scoped.get(), DWLP_USER, bound);
}

TEST(DialogBinding, FinishAnswersTrueFalseAndInitDialogTheOutValue) {
  struct Row {
    const char* label;
    UINT message;
    int answer;
    LRESULT outValue;
    INT_PTR expected;
  };
  // For WM_INITDIALOG the out-value alone decides: answer 0 with 0x55 written gives 0x55, and
  // answer 1 with nothing written gives 0. Other handled messages turn the answer into TRUE or
  // FALSE, so WM_SIZING with answer 1 and 0x55 gives TRUE. Messages without a handler give FALSE
  // even though the object would answer 1; 0x8000 is the first value past the WM_USER range.
  const Row rows[] = {
      {"INITDIALOG unhandled, no out", WM_INITDIALOG, 0, 0, 0},
      {"INITDIALOG unhandled, out written", WM_INITDIALOG, 0, 0x55, 0x55},
      {"INITDIALOG handled, out written", WM_INITDIALOG, 1, 0x55, 0x55},
      {"INITDIALOG handled, no out", WM_INITDIALOG, 1, 0, 0},
      {"COMMAND handled", WM_COMMAND, 1, 0, TRUE},
      {"COMMAND not handled", WM_COMMAND, 0, 0, FALSE},
      {"SIZING handled, out not used", WM_SIZING, 1, 0x55, TRUE},
      {"SIZING not handled", WM_SIZING, 0, 0x55, FALSE},
      {"NOTIFY reaches no handler", WM_NOTIFY, 1, 0x55, FALSE},
      {"NCHITTEST reaches no handler", WM_NCHITTEST, 1, HTCAPTION, FALSE},
      {"user message handled", WM_USER + 1, 1, 0, TRUE},
      {"0x8000 reaches no handler", 0x8000, 1, 0, FALSE},
      {"unlisted message", WM_GETMINMAXINFO, 1, 0, FALSE},
  };
  Recording<Dialog> dialog;
  ScopedDialog scoped(dialog);
  ASSERT_NE(nullptr, scoped.get());
  NMHDR header = {};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    dialog.answer = row.answer;
    dialog.outValue = row.outValue;
    // Cleared for each row, so the check after the call cannot see a value left by an earlier one.
    SetWindowLongPtrA(scoped.get(), DWLP_MSGRESULT, 0);
    // WM_INITDIALOG binds whatever object its lParam names, so it must be given the dialog again;
    // the header's address there would be taken for an object.
    const LPARAM lParam = row.message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(&dialog)
                                                       : reinterpret_cast<LPARAM>(&header);
    // Called directly, because SendMessage would go through the dialog manager, which does its own
    // processing and hides the procedure's raw answer.
    EXPECT_EQ(row.expected, Dialog::DialogProc(scoped.get(), row.message, 0, lParam));
    // The out-value never becomes the dialog's message result.
    EXPECT_EQ(0, GetWindowLongPtrA(scoped.get(), DWLP_MSGRESULT));
  }
}

TEST(DialogBinding, PlainDialogAnswersFalseExceptDestroy) {
  Dialog dialog;
  ScopedDialog scoped(dialog);
  ASSERT_NE(nullptr, scoped.get());
  struct Row {
    UINT message;
    INT_PTR expected;
  };
  // WM_DESTROY is only passed to the procedure here and destroys nothing, so the window is still
  // there for the caption check below.
  const Row rows[] = {{WM_INITDIALOG, FALSE},    {WM_COMMAND, FALSE},  {WM_CLOSE, FALSE},
                      {WM_PAINT, FALSE},         {WM_USER + 1, FALSE}, {0x8000, FALSE},
                      {WM_GETMINMAXINFO, FALSE}, {WM_DESTROY, TRUE}};
  MINMAXINFO limits = {};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const LPARAM lParam = row.message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(&dialog)
                                                       : reinterpret_cast<LPARAM>(&limits);
    EXPECT_EQ(row.expected, Dialog::DialogProc(scoped.get(), row.message, 0, lParam));
  }
  // Unhandled, so the dialog manager does its own work: WM_SETTEXT sets the caption.
  SendMessageA(scoped.get(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("caption"));
  char text[32] = "";
  GetWindowTextA(scoped.get(), text, sizeof(text));
  EXPECT_STREQ("caption", text);
}

// Ends itself from the modal loop with the result it is given.
class SelfEndingDialog : public Dialog {
 public:
  static const UINT kEndNow = WM_USER + 20;
  INT_PTR result = 0;
  // Copies taken during WM_INITDIALOG, because the window is gone and Hwnd() is null again by the
  // time ShowModal returns.
  HWND boundAtInit = nullptr;
  LONG_PTR userAtInit = 0;
  int endReturned = 0;

  bool OnInitDialog(LRESULT*) override {
    boundAtInit = Hwnd();
    userAtInit = GetWindowLongPtrA(Hwnd(), DWLP_USER);
    // Posted rather than sent, so End runs from the modal loop after initialization has finished.
    Post(kEndNow, 0, 0);
    return true;
  }
  bool OnUserMessage(UINT message, WPARAM, LPARAM) override {
    if (message != kEndNow) {
      return false;
    }
    endReturned = End(result);
    return true;
  }
};

TEST(DialogModal, ShowModalReturnsTheEndValueAndBindsAgainOnSecondUse) {
  RegisterControlClasses();
  SelfEndingDialog dialog;
  dialog.result = 42;
  ASSERT_EQ(42, dialog.ShowModal(kHiddenTemplate, nullptr));
  EXPECT_NE(nullptr, dialog.boundAtInit);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), dialog.userAtInit);
  EXPECT_NE(0, dialog.endReturned);
  EXPECT_EQ(nullptr, dialog.Hwnd());
  EXPECT_FALSE(IsWindow(dialog.boundAtInit));

  // Reset so that the second run has to fill them again and stale values cannot pass. The new
  // result is negative to show that the sign survives, and differs from the -1 of a failed
  // ShowModal.
  dialog.boundAtInit = nullptr;
  dialog.userAtInit = 0;
  dialog.result = -7;
  ASSERT_EQ(-7, dialog.ShowModal(kHiddenTemplate, nullptr));
  EXPECT_NE(nullptr, dialog.boundAtInit);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), dialog.userAtInit);
  EXPECT_EQ(nullptr, dialog.Hwnd());
}

TEST(DialogModal, MissingTemplatesFail) {
  Dialog dialog;
  // The two calls report failure differently: ShowModal gives -1, since 0 could be a dialog's own
  // result, while CreateModeless gives 0.
  EXPECT_EQ(-1, dialog.ShowModal(kMissingTemplate, nullptr));
  EXPECT_EQ(0, dialog.CreateModeless(kMissingTemplate, nullptr));
  EXPECT_EQ(nullptr, dialog.Hwnd());
}

// As for any window object: one that goes first unbinds its dialog and destroys it.
TEST(DialogModal, ADialogObjectGoingFirstUnbindsAndDestroysItsWindow) {
  RegisterControlClasses();
  // Declared outside the block because it must outlive the dialog object, which could still write
  // to it while being destroyed.
  std::vector<UINT> noted;
  HWND made = nullptr;
  {
    NotingObject<Dialog> dialog(noted);
    ASSERT_EQ(1, dialog.CreateModeless(kHiddenTemplate, nullptr));
    made = dialog.Hwnd();
    // Drops the messages of creation, so anything found after the block arrived during
    // destruction.
    noted.clear();
  }
  EXPECT_FALSE(IsWindow(made));
  EXPECT_TRUE(noted.empty()) << noted.size() << " messages reached the object as it went";
}

TEST(DialogModal, CreateModelessBindsDuringCreation) {
  RegisterControlClasses();
  DialogLog dialog;
  ASSERT_EQ(1, dialog.CreateModeless(kHiddenTemplate, nullptr));
  ASSERT_NE(nullptr, dialog.Hwnd());
  EXPECT_TRUE(IsWindow(dialog.Hwnd()));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), GetWindowLongPtrA(dialog.Hwnd(), DWLP_USER));
  ASSERT_FALSE(dialog.seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), dialog.seen[0].message);
  HWND made = dialog.Hwnd();
  // Has to be in place before Destroy, because it observes the window at WM_NCDESTROY.
  NcDestroyWatch watch(made, DWLP_USER, kLateMessage);
  EXPECT_TRUE(dialog.Destroy());
  EXPECT_FALSE(IsWindow(made));
  EXPECT_EQ(nullptr, dialog.Hwnd());
  // The object saw WM_NCDESTROY while bound; after it the user slot is empty and a late
  // message does not reach the object.
  EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), dialog.seen.back().message);
  EXPECT_EQ(made, dialog.seen.back().hwnd);
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(0, watch.bindingAfter);
  EXPECT_EQ(FALSE, watch.probeAnswer);
  EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), dialog.seen.back().message);
  // kLateMessage lies in the WM_USER range, so had it reached the object, it would have been
  // logged as an OnUserMessage call.
  for (const HandlerCall& call : dialog.calls) {
    EXPECT_NE("OnUserMessage", call.handler);
  }
  // With no window left, a second Destroy reports 0.
  EXPECT_EQ(0, dialog.Destroy());
}

TEST(DialogItems, TextRoundTripsInUtf8AndIsBoundedBySize) {
  Dialog dialog;
  ScopedDialog scoped(dialog);
  ASSERT_NE(nullptr, scoped.get());

  // Lengths are UTF-8 bytes: three for each of テスト, 한국 and 表, four for 🎬, one for "\\".
  struct Row {
    const char* text;
    int bytes;
  };
  // The path adds up as 2 for "C:", 1 for a backslash, 6 for 한국, 1 for a backslash, 4 for 🎬, 3 for
  // 表 and 4 for ".avi", 21 in all.
  const Row rows[] = {
      {"テスト", 9},
      {"日本語テキスト", 21},
      {"C:\\한국\\🎬表.avi", 21},
      {"a🎬b", 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_TRUE(dialog.SetItemText(kEditId, row.text));
    EXPECT_EQ(row.bytes, dialog.GetItemTextLength(kEditId));
    EXPECT_EQ(row.bytes, dialog.SendItemMessage(kEditId, WM_GETTEXTLENGTH, 0, 0));
    TextBuffer text;
    EXPECT_EQ(static_cast<UINT>(row.bytes), dialog.GetItemText(kEditId, text));
    EXPECT_STREQ(row.text, text.Chars());
  }

  // Past a buffer of 64 bytes (GetItemText passes 63): only whole characters come back, with
  // room for the terminator, as Wine converts the control's UTF-16 text.
  std::string days;
  for (int i = 0; i < 30; ++i)
    days += "日";
  std::string emoji;
  for (int i = 0; i < 20; ++i)
    emoji += "🎬";
  struct Cut {
    std::string text;
    size_t kept;  // bytes
  };
  // With 62 bytes available for text, the rows leave 2, 1 and 0 of them unused, so a character is
  // cut off at different distances from the end.
  const Cut cuts[] = {
      {days, 60},         // 21 characters would need 63 and the NUL
      {"a" + emoji, 61},  // 1 + 15 x 4
      {"ab" + days, 62},  // 2 + 20 x 3, and the NUL in the 63rd byte
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.kept);
    // The control keeps the whole text; only the copy read into the small buffer is shortened.
    ASSERT_TRUE(dialog.SetItemText(kEditId, cut.text.c_str()));
    TextBuffer small;
    ASSERT_EQ(64, small.Size());
    EXPECT_EQ(cut.kept, dialog.GetItemText(kEditId, small));
    EXPECT_EQ(cut.text.substr(0, cut.kept), small.Chars());
  }

  // A 63-byte buffer takes at most 62 characters.
  const std::string longText(100, 'a');
  ASSERT_TRUE(dialog.SetItemText(kEditId, longText.c_str()));
  TextBuffer small;
  ASSERT_EQ(64, small.Size());
  EXPECT_EQ(62u, dialog.GetItemText(kEditId, small));
  EXPECT_EQ(std::string(62, 'a'), small.Chars());

  // A released buffer has nowhere to receive the text.
  small.Release();
  EXPECT_EQ(0u, dialog.GetItemText(kEditId, small));
}

TEST(DialogItems, NumbersReadAndWrittenSignedOrNot) {
  Dialog dialog;
  ScopedDialog scoped(dialog);
  ASSERT_NE(nullptr, scoped.get());
  struct Row {
    const char* text;
    int isSigned;
    UINT expected;
  };
  // Read as signed, "-5" arrives as the bit pattern 4294967291 in the UINT. Text that is not a
  // number gives 0, the same as a real zero. The last value fits only an unsigned read.
  const Row rows[] = {
      {"123", 0, 123}, {"123", 1, 123}, {"-5", 1, static_cast<UINT>(-5)},
      {"abc", 0, 0},   {"", 1, 0},      {"4294967295", 0, 4294967295u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + (row.isSigned ? " signed" : " unsigned"));
    dialog.SetItemText(kEditId, row.text);
    EXPECT_EQ(row.expected, dialog.GetItemInt(kEditId, row.isSigned));
  }

  TextBuffer text;
  // The same 32 bits are written twice: signed they read -7, unsigned 4294967296 - 7 = 4294967289.
  EXPECT_TRUE(dialog.SetItemInt(kEditId, static_cast<UINT>(-7), 1));
  dialog.GetItemText(kEditId, text);
  EXPECT_STREQ("-7", text.Chars());
  EXPECT_TRUE(dialog.SetItemInt(kEditId, static_cast<UINT>(-7), 0));
  dialog.GetItemText(kEditId, text);
  EXPECT_STREQ("4294967289", text.Chars());
}

TEST(DialogItems, ButtonStatesAndEnabling) {
  Dialog dialog;
  ScopedDialog scoped(dialog);
  ASSERT_NE(nullptr, scoped.get());
  struct Row {
    UINT state;
    int checked;
  };
  // IsButtonChecked answers 1 for BST_CHECKED alone, so the indeterminate state counts as not
  // checked although the control itself reports it as a state of its own.
  const Row rows[] = {{BST_CHECKED, 1}, {BST_INDETERMINATE, 0}, {BST_UNCHECKED, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_TRUE(dialog.CheckButton(kCheckId, row.state));
    EXPECT_EQ(row.state, IsDlgButtonChecked(scoped.get(), kCheckId));
    EXPECT_EQ(row.checked, dialog.IsButtonChecked(kCheckId));
  }

  dialog.EnableItem(kButtonId, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(scoped.get(), kButtonId)));
  dialog.EnableItem(kButtonId, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(scoped.get(), kButtonId)));
}
