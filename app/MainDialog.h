#pragma once
#include <windows.h>

#include "ui/window/Dialog.h"

// The program's main window: a modeless dialog from template 101 whose controls hold most
// of a run's values. Destroying it ends the program.
class MainDialog : public Dialog {
 public:
  MainDialog() = default;

  // Icons, control ranges, effect list, preview class, settings; then shows the dialog.
  int Initialize();
  // The label of the input field follows the file/folder mode.
  void UpdateInputLabel();
  // A movie path (quotes allowed) from the command line or a drop; may also fill the image
  // name and the output folder, as the options say.
  void SetInputPath(const char* path);
  // 1 when a run may start; otherwise 0 after a warning box.
  int ValidateInputs();

  int OnDestroy() override;
  int OnInitMenuPopup(HMENU menu, UINT position, UINT isSystemMenu) override;
  int OnDropFiles(HDROP drop) override;
  int OnCommand(UINT id, UINT code, HWND control) override;

 private:
  void BrowseInput();
  void BrowseOutputFolder();
  void OpenHelp() const;
};

extern MainDialog TheMainDialog;
