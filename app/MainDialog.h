#pragma once
#include <windows.h>

#include <cstdint>

#include "app/RunHost.h"
#include "sheet/ImageFormat.h"
#include "ui/window/Dialog.h"

struct AppSettingsBlock;
struct CommandLineOptions;
class Notifier;
class TextBuffer;
struct MovieJob;
class RunControl;

// The program's main window: a modeless dialog from template 101 whose controls hold most
// of a run's values; the runs start from it. Destroying it ends the program.
class MainDialog : public Dialog, public RunHost {
 public:
  MainDialog(AppSettingsBlock& settings, RunControl& run, const Notifier& notifier)
      : settings_(settings), run_(run), notifier_(notifier) {}

  // Icons, control ranges, effect list, preview class and settings; the caller shows it.
  bool Initialize();
  // The label of the input field follows the file/folder mode.
  void UpdateInputLabel();
  // A movie path (quotes allowed) from the command line or a drop; may also fill the image
  // name and the output folder, as the options say.
  void SetInputPath(const char* path);
  // An unattended run's command line: the movie or folder (the mode follows what the path is),
  // then the output folder, image name and type its switches give; the sheet options its
  // switches turn on are turned on in the settings, which an unattended run does not save.
  void ApplyCommandLine(const CommandLineOptions& options);
  bool ValidateInputs() override;
  bool FolderMode() const override;
  void ReadJobFields(MovieJob& job) const override;
  void ShowHost(bool shown) override;
  void EndProgram() override;

  bool OnDestroy() override;
  bool OnInitMenuPopup(HMENU menu, UINT position, UINT isSystemMenu) override;
  bool OnDropFiles(HDROP drop) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  // Fills the image name and the output folder from a chosen movie or folder, as the options
  // say.
  void AutoFill(const TextBuffer& path, bool folderMode);
  // The modal dialog a command opens, if any; true when `command` was one of them.
  bool ShowOptionDialog(UINT command);
  void BrowseInput();
  void BrowseOutputFolder();
  void OpenHelp() const;
  bool OptionSet(uint16_t flag) const;
  // The format of the checked image type button.
  ImageFormat ChosenFormat() const;

  AppSettingsBlock& settings_;
  RunControl& run_;
  const Notifier& notifier_;
};
