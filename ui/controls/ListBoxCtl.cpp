/*
 * Wraps the system list box: CreateChild makes and holds the control, and the other methods send
 * it messages.
 */
#include "ui/controls/ListBoxCtl.h"

#include "base/TextBuffer.h"

namespace {
const char kListBoxClass[] = "LISTBOX";
}  // namespace

bool ListBoxCtl::Create(DWORD exStyle, DWORD style, const RECT& bounds, HWND parent, int id) {
  return CreateChild(exStyle, kListBoxClass, style, bounds, parent, id);
}

LRESULT ListBoxCtl::AddString(const char* text) {
  return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

LRESULT ListBoxCtl::GetTextLength(int index) {
  return Send(LB_GETTEXTLEN, index, 0);
}

LRESULT ListBoxCtl::GetText(int index, TextBuffer& text) {
  // LB_GETTEXT is told no buffer size, so the room must be there before it is sent.
  text.Reserve(static_cast<int>(GetTextLength(index)));
  return Send(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.Chars()));
}
