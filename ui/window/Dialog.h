#pragma once
#include <windows.h>

#include "ui/window/Window.h"

class TextBuffer;

// A dialog box made from a template of this executable, bound from WM_INITDIALOG until
// WM_NCDESTROY. Answers: TRUE for a handled message, FALSE otherwise; WM_INITDIALOG answers the
// handler's out-value (FALSE by default, so the focus is not moved).
class Dialog : public Window {
 public:
  Dialog() = default;

  LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM wParam, LPARAM lParam) override;

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The value passed to End, or DialogBoxParamA's failure value (-1 or 0).
  INT_PTR ShowModal(int templateId, HWND parent);
  // True if the dialog window was made. The window is bound during creation.
  bool CreateModeless(int templateId, HWND parent);
  // Ends a modal dialog; Hwnd() becomes null. EndDialog's result.
  bool End(INT_PTR result);

  // Dialog item operations on the item with control number `id`.
  void EnableItem(int id, int enable);
  // 0 when the text is not a number.
  UINT GetItemInt(int id, int isSigned) const;
  bool SetItemInt(int id, UINT value, int isSigned);
  // Asks for Size() - 1 bytes, so at most capacity - 1 characters arrive. Returns the number
  // copied.
  UINT GetItemText(int id, TextBuffer& text) const;
  // The whole text, however long: the buffer grows to hold it first.
  UINT GetWholeItemText(int id, TextBuffer& text) const;
  bool SetItemText(int id, const char* text);
  int GetItemTextLength(int id) const;
  // True only for BST_CHECKED; an indeterminate button counts as unchecked.
  bool IsButtonChecked(int id) const;
  bool CheckButton(int id, UINT state);
};
