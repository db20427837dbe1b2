/*
 * Reads and changes dialog items by control number. Each call looks the item up through Hwnd(), so
 * the dialog must still be held; after End it is null.
 */
#include "base/TextBuffer.h"
#include "ui/window/Dialog.h"

void Dialog::EnableItem(int id, int enable) {
  EnableWindow(GetDlgItem(Hwnd(), id), enable);
}

UINT Dialog::GetItemInt(int id, int isSigned) const {
  // No success flag is requested, so a typed 0 and a failed read look alike. With isSigned, -5
  // comes back as 4294967291 until it is cast to int.
  return GetDlgItemInt(Hwnd(), id, nullptr, isSigned);
}

bool Dialog::SetItemInt(int id, UINT value, int isSigned) {
  return SetDlgItemInt(Hwnd(), id, value, isSigned);
}

UINT Dialog::GetItemText(int id, TextBuffer& text) const {
  // A released buffer has no array to write into.
  if (!text.Chars()) {
    return 0;
  }
  return GetDlgItemTextA(Hwnd(), id, text.Chars(), text.Size() - 1);
}

UINT Dialog::GetWholeItemText(int id, TextBuffer& text) const {
  // GetItemText stops two bytes short of the size, terminator included.
  text.Reserve(GetItemTextLength(id) + 1);
  text.Clear();
  return GetItemText(id, text);
}

bool Dialog::SetItemText(int id, const char* text) {
  return SetDlgItemTextA(Hwnd(), id, text);
}

int Dialog::GetItemTextLength(int id) const {
  return GetWindowTextLengthA(GetDlgItem(Hwnd(), id));
}

bool Dialog::IsButtonChecked(int id) const {
  return IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED;
}

bool Dialog::CheckButton(int id, UINT state) {
  return CheckDlgButton(Hwnd(), id, state);
}
