#pragma once
#include <windows.h>

#include <string>

class PictureFolder;
class ProgramProcess;

// Shows every dialog and menu of the running program one after another, as a user opens them,
// and pictures each: the main dialog, its effect list, each menu of its bar and each option
// dialog. Every window it opens it closes again.
class DialogTour {
 public:
  DialogTour(const ProgramProcess& program, HWND mainDialog, PictureFolder& pictures);

  // `programPath`: the program's file, whose menu says which key opens each menu.
  bool Run(const std::string& programPath);

 private:
  bool ShootEffects();
  bool ShootMenu(const char* name, char key);
  // Sends the main dialog `command` (from `control`, null for a menu command), pictures the
  // dialog that comes up and cancels it.
  bool ShootDialog(const char* name, int command, HWND control);
  // A message box: Create with the output folder left empty, as a user who forgot it would.
  bool ShootMessageBox();

  const ProgramProcess& program_;
  HWND mainDialog_;
  PictureFolder& pictures_;
};
