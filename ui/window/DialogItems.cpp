#include "base/TextBuffer.h"
#include "ui/window/Dialog.h"

void Dialog::EnableItem(int id, int enable) {
  EnableWindow(GetDlgItem(hwnd, id), enable);
}

UINT Dialog::GetItemInt(int id, int isSigned) const {
  return GetDlgItemInt(hwnd, id, nullptr, isSigned);
}

int Dialog::SetItemInt(int id, UINT value, int isSigned) {
  return SetDlgItemInt(hwnd, id, value, isSigned);
}

UINT Dialog::GetItemText(int id, TextBuffer& text) const {
  // A released buffer has no array to write into.
  if (!text.Chars()) {
    return 0;
  }
  return GetDlgItemTextA(hwnd, id, text.Chars(), text.Size() - 1);
}

UINT Dialog::GetWholeItemText(int id, TextBuffer& text) const {
  // GetItemText stops two bytes short of the size, terminator included.
  text.Reserve(GetItemTextLength(id) + 1);
  text.Clear();
  return GetItemText(id, text);
}

int Dialog::SetItemText(int id, const char* text) {
  return SetDlgItemTextA(hwnd, id, text);
}

int Dialog::GetItemTextLength(int id) const {
  return GetWindowTextLengthA(GetDlgItem(hwnd, id));
}

int Dialog::IsButtonChecked(int id) const {
  return IsDlgButtonChecked(hwnd, id) == BST_CHECKED ? 1 : 0;
}

int Dialog::CheckButton(int id, UINT state) {
  return CheckDlgButton(hwnd, id, state);
}
