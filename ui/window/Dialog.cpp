#include "ui/window/Dialog.h"

#include "base/LanguageResource.h"

LRESULT Dialog::Finish(int notHandled, LRESULT out, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    return out;
  }
  return notHandled ? FALSE : TRUE;
}

// The one place that binds a dialog object: it arrives as the initialisation parameter
// and lives in the dialog's user slot until WM_NCDESTROY. Messages before that get FALSE.
INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* object = nullptr;
  if (message == WM_INITDIALOG) {
    object = reinterpret_cast<Dialog*>(lParam);
    if (object) {
      object->Bind(window, DWLP_USER);
    }
  } else {
    object = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  if (!object) {
    return FALSE;
  }
  return object->DispatchBound(window, DWLP_USER, message, wParam, lParam);
}

INT_PTR Dialog::ShowModal(int templateId, HWND parent) {
  const DLGTEMPLATE* dialog = LanguageResource::Dialog(templateId);
  if (!dialog)
    return -1;
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog, parent, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
}

bool Dialog::CreateModeless(int templateId, HWND parent) {
  const DLGTEMPLATE* dialog = LanguageResource::Dialog(templateId);
  HWND made = dialog ? CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, parent,
                                                  DialogProc, reinterpret_cast<LPARAM>(this))
                     : nullptr;
  return made != nullptr;
}

bool Dialog::End(INT_PTR result) {
  int ended = EndDialog(Hwnd(), result);
  Forget();
  return ended;
}
