#pragma once
#include <windows.h>

#include <functional>
#include <string>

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

// A folder of its own under the working folder, removed with its contents.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string PathOf(const char* entry) const;
  bool Write(const char* entry, const std::string& bytes) const;
  // The whole file, or "<missing>".
  std::string Read(const char* entry) const;
  bool Exists(const char* entry) const;

  std::string path;
};

// AppSettings as static initialisation leaves it: numbers 0, extension list empty.
void ResetAppSettings();

// Text of a dialog item, read with the ANSI function.
std::string ItemText(HWND dialog, int id);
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
