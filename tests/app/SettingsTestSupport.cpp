#include "tests/app/SettingsTestSupport.h"

#include <commctrl.h>

#include "gtest/gtest.h"
#include "harness/ProgramTexts.h"
#include "resources/resource.h"
#include "ui/controls/ComboBoxCtl.h"

namespace {

// Columns and rows: 1 to 255 (maximum in the low word, minimum in the high word).
constexpr LPARAM kGridRange = MAKELPARAM(255, 1);

constexpr UINT kTickMs = 10;
// How long a dialog may stay open after its script before the test gives up on it.
constexpr int kGraceTicks = 300;
constexpr int kStartTicks = 500;
constexpr INT_PTR kAbandoned = -2;

struct ModalRun {
  Dialog* dialog;
  const std::function<void(HWND)>* script;
  bool ran;
  int ticks;
  HWND window;
};
ModalRun* currentRun = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  ModalRun& run = *currentRun;
  ++run.ticks;
  if (!run.ran) {
    if (run.dialog->Hwnd()) {
      run.ran = true;
      run.window = run.dialog->Hwnd();
      run.ticks = 0;
      (*run.script)(run.window);
    } else if (run.ticks > kStartTicks) {
      ADD_FAILURE() << "the dialog never came up";
      run.ran = true;
      run.ticks = 0;
    }
    return;
  }
  if (run.ticks > kGraceTicks && IsWindow(run.window) && run.dialog->Hwnd()) {
    ADD_FAILURE() << "the dialog was still open after its script";
    EndDialog(run.window, kAbandoned);
  }
}

}  // namespace

MainTemplateDialog::~MainTemplateDialog() {
  if (Hwnd() && IsWindow(Hwnd()))
    DestroyWindow(Hwnd());
}

int MainTemplateDialog::Open() {
  if (!CreateModeless(IDD_MAIN, nullptr))
    return 0;
  ComboBoxCtl effects;
  effects.AttachDlgItem(Hwnd(), IDC_MAIN_EFFECT);
  for (const char* name : kEffectNames)
    effects.AddString(name);
  SendItemMessage(IDC_MAIN_COLUMNS_SPIN, UDM_SETRANGE, 0, kGridRange);
  SendItemMessage(IDC_MAIN_ROWS_SPIN, UDM_SETRANGE, 0, kGridRange);
  return 1;
}

void SelectRadio(HWND dialog, int on, int off) {
  CheckDlgButton(dialog, on, BST_CHECKED);
  CheckDlgButton(dialog, off, BST_UNCHECKED);
}

void ClickButton(HWND dialog, int id) {
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PressEscape(HWND dialog) {
  PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
}

void PressCloseBox(HWND dialog) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

INT_PTR RunModal(Dialog& dialog,
                 int templateId,
                 HWND owner,
                 const std::function<void(HWND)>& script,
                 bool* ran) {
  ModalRun run = {&dialog, &script, false, 0, nullptr};
  currentRun = &run;
  // A thread timer: the dialog's own message loop dispatches it.
  const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, Tick);
  const INT_PTR result = dialog.ShowModal(templateId, owner);
  KillTimer(nullptr, timer);
  currentRun = nullptr;
  if (ran)
    *ran = run.ran && run.window != nullptr;
  return result;
}

void LeaveWithout(HWND dialog, Leave way) {
  switch (way) {
    case Leave::kCancelButton:
      ClickButton(dialog, IDCANCEL);
      break;
    case Leave::kEscape:
      PressEscape(dialog);
      break;
    case Leave::kCloseBox:
      PressCloseBox(dialog);
      break;
  }
}

const char* NameOf(Leave way) {
  switch (way) {
    case Leave::kCancelButton:
      return "cancel button";
    case Leave::kEscape:
      return "Esc";
    case Leave::kCloseBox:
      return "close box";
  }
  return "";
}
