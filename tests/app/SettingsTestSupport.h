#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"
#include "ui/window/Dialog.h"

// The real main dialog template 101 in a plain dialog object, with the effect list and the
// up-down ranges set up as the program sets them before it loads the settings. Its window
// is destroyed with the object.
class MainTemplateDialog : public Dialog {
 public:
  MainTemplateDialog() = default;
  ~MainTemplateDialog() override;

  // 1 when the window exists.
  int Open();
};

// Checks `on` and unchecks `off`, as a click on `on` leaves a pair of radio buttons.
void SelectRadio(HWND dialog, int on, int off);
// Presses a button the way a mouse click does.
void ClickButton(HWND dialog, int id);
// Esc, as the dialog's own message loop receives it.
void PressEscape(HWND dialog);
// The window's close box.
void PressCloseBox(HWND dialog);

// Runs `dialog` modally from `templateId` with `owner`; once its window is up, `script` runs
// with it from inside the dialog's own message loop. A dialog the script leaves open is ended
// after a while and reported as a failure. Returns ShowModal's result; `ran` tells whether
// the script got to run.
INT_PTR RunModal(Dialog& dialog,
                 int templateId,
                 HWND owner,
                 const std::function<void(HWND)>& script,
                 bool* ran);

// How a dialog is left without OK.
enum class Leave { kCancelButton, kEscape, kCloseBox };
inline constexpr Leave kAllWaysOut[] = {Leave::kCancelButton, Leave::kEscape, Leave::kCloseBox};
void LeaveWithout(HWND dialog, Leave way);
const char* NameOf(Leave way);
