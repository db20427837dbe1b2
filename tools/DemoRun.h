#pragma once
#include <windows.h>

#include <string>

class PictureFolder;
class ProgramProcess;

// One run of the running program, started from its main dialog as a user starts it: the output
// folder typed in and "作成" pressed. Pictures the preview while it fills (run-filling, left out
// with a note when the sheet was done before a look could see it fill) and once the sheet is
// saved (run-finished), and checks that the sheet was written.
class DemoRun {
 public:
  DemoRun(const ProgramProcess& program, HWND mainDialog, PictureFolder& pictures);

  bool Run(const std::string& outputFolder);
  // The sheet the run saved, once it has.
  const std::string& sheet() const { return sheet_; }
  // The preview window, open until the caller closes it; null before the run.
  HWND preview() const { return preview_; }

 private:
  // The preview window (of `className`, any when null) once its title begins with `prefix`;
  // null after the timeout or when a message box of the program came up instead (its text is
  // told).
  HWND WaitForPreview(const char* className, const char* prefix) const;
  // Pictures the preview again and again while its title says it fills and keeps the picture
  // from halfway through as run-filling; true also when the run was over before any look.
  bool ShootFilling(HWND preview);
  // The file the main dialog names: the output folder, the image name and the format chosen.
  std::string NamedSheet() const;

  const ProgramProcess& program_;
  HWND mainDialog_;
  PictureFolder& pictures_;
  HWND preview_ = nullptr;
  std::string sheet_;
};
