/*
 * Drives the main dialog of another process with window messages and pictures what comes up. Run
 * goes from the main dialog and its effect list through the menus and option dialogs to a message
 * box, and stops at the first step that fails. The steps that open a window share one pattern:
 * provoke it, wait for it by its window class, picture it, close it and wait until it is hidden,
 * so that the next wait does not find the old one. The message box comes last because its step
 * leaves the output folder field empty.
 */
#include "tools/DialogTour.h"

#include <cstdio>
#include <cstring>

#include "resources/resource.h"
#include "tools/PictureFolder.h"
#include "tools/ProgramProcess.h"
#include "ui/controls/OwnedMenu.h"

namespace {

constexpr DWORD kShowTimeoutMs = 10000;

// The pictures of the main dialog's menus, in the order of its menu bar.
const char* const kMenuPictures[] = {"main-menu-file", "main-menu-options", "main-menu-help"};
// Follows the array, so a fourth picture name makes Run expect a fourth menu key.
constexpr int kMenuCount = sizeof(kMenuPictures) / sizeof(kMenuPictures[0]);

// A program file opened to read its resources, closed when the holder goes.
class ResourceFile {
 public:
  // Loaded as a data file, the program is mapped for its resources without its code being run.
  // Module() is null when the load fails.
  explicit ResourceFile(const std::string& path)
      : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~ResourceFile() {
    if (module_)
      FreeLibrary(module_);
  }
  // A copy would free the same module a second time.
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;
  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

// The keys that open the menus of the program's menu bar (the letter after "&" in each title),
// read from the program's own file: another process's menus cannot be read under Wine.
std::string MenuKeys(const std::string& programPath) {
  ResourceFile program(programPath);
  OwnedMenu bar;
  if (program.Module())
    bar.Reset(LoadMenuA(program.Module(), MAKEINTRESOURCEA(IDR_MAIN_MENU)));
  // Gets one character per menu, "?" where a title marks no letter, so that keys[i] stays in step
  // with kMenuPictures[i]. Stays empty when the file or its menu cannot be loaded.
  std::string keys;
  for (int i = 0; bar.Handle() && i < GetMenuItemCount(bar.Handle()); ++i) {
    char title[128] = {};
    GetMenuStringA(bar.Handle(), i, title, sizeof(title), MF_BYPOSITION);
    const char* amp = title;
    // "&&" stands for a plain ampersand and is stepped over: in "A && B(&C)" the first find is
    // skipped as a pair and the second gives "C".
    while ((amp = std::strchr(amp, '&')) && amp[1] == '&')
      amp += 2;
    keys += amp && amp[1] ? amp[1] : '?';
  }
  return keys;
}

bool Fail(const char* what) {
  std::fprintf(stderr, "screenshots: %s\n", what);
  return false;
}

}  // namespace

DialogTour::DialogTour(const ProgramProcess& program, HWND mainDialog, PictureFolder& pictures)
    : program_(program), mainDialog_(mainDialog), pictures_(pictures) {}

bool DialogTour::Run(const std::string& programPath) {
  if (!pictures_.Shoot("main", PictureFolder::Around(mainDialog_)) || !ShootEffects())
    return false;
  const std::string keys = MenuKeys(programPath);
  // Also catches the empty string of an unreadable file, and keeps keys[i] below within range.
  if (keys.size() != kMenuCount)
    return Fail("the program's menu bar does not have the menus the tour knows");
  for (int i = 0; i < kMenuCount; ++i) {
    if (!ShootMenu(kMenuPictures[i], keys[i]))
      return false;
  }
  return ShootDialog("about", IDM_ABOUT, nullptr) &&
         ShootDialog("jpeg", IDM_JPEG_SETTINGS, nullptr) &&
         ShootDialog("folder", IDM_FOLDER_SETTINGS, nullptr) &&
         ShootDialog("sheet", IDM_SHEET_SETTINGS, nullptr) &&
         ShootDialog("time", IDC_MAIN_TIME_SETTINGS,
                     GetDlgItem(mainDialog_, IDC_MAIN_TIME_SETTINGS)) &&
         ShootMessageBox();
}

bool DialogTour::ShootMessageBox() {
  HWND output = GetDlgItem(mainDialog_, IDC_MAIN_OUTPUT_FOLDER);
  // Sent, not posted: the field is empty before the program handles the click posted below.
  SendMessageA(output, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  HWND create = GetDlgItem(mainDialog_, IDC_MAIN_CREATE);
  // Posting returns at once, which leaves this thread free to wait for the box and answer it.
  PostMessageA(mainDialog_, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CREATE, BN_CLICKED),
               reinterpret_cast<LPARAM>(create));
  HWND box = program_.WaitForWindow("#32770", "", mainDialog_, kShowTimeoutMs);
  if (!box)
    return Fail("no message box came up for a missing output folder");
  // The result is held back until the end so that the box is closed even when its picture failed.
  const bool shot = pictures_.Shoot("message", PictureFolder::Around(box));
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return program_.WaitUntilHidden(box, kShowTimeoutMs) && shot;
}

bool DialogTour::ShootEffects() {
  HWND effects = GetDlgItem(mainDialog_, IDC_MAIN_EFFECT);
  DWORD_PTR result = 0;
  SendMessageTimeoutA(effects, CB_SHOWDROPDOWN, TRUE, 0, SMTO_ABORTIFHUNG, kShowTimeoutMs, &result);
  HWND list = program_.WaitForWindow("ComboLBox", "", nullptr, kShowTimeoutMs);
  if (!list)
    return Fail("the effect list did not drop down");
  const bool shot = pictures_.Shoot("main-effects", PictureFolder::Around(mainDialog_, list));
  SendMessageTimeoutA(effects, CB_SHOWDROPDOWN, FALSE, 0, SMTO_ABORTIFHUNG, kShowTimeoutMs,
                      &result);
  return program_.WaitUntilHidden(list, kShowTimeoutMs) && shot;
}

bool DialogTour::ShootMenu(const char* name, char key) {
  // What Alt and the key do: the menu opens in the program's own menu loop.
  PostMessageA(mainDialog_, WM_SYSCOMMAND, SC_KEYMENU, static_cast<unsigned char>(key));
  HWND popup = program_.WaitForWindow("#32768", "", nullptr, kShowTimeoutMs);
  if (!popup)
    return Fail("a menu of the menu bar did not open");
  const bool shot = pictures_.Shoot(name, PictureFolder::Around(mainDialog_, popup));
  // The menu loop ends on WM_CANCELMODE, as EndMenu makes it.
  PostMessageA(mainDialog_, WM_CANCELMODE, 0, 0);
  return program_.WaitUntilHidden(popup, kShowTimeoutMs) && shot;
}

bool DialogTour::ShootDialog(const char* name, int command, HWND control) {
  // BN_CLICKED is 0, so the high word is the same either way; what sets a button's command apart
  // from a menu's is the control handle in lParam.
  PostMessageA(mainDialog_, WM_COMMAND, MAKEWPARAM(command, control ? BN_CLICKED : 0),
               reinterpret_cast<LPARAM>(control));
  HWND dialog = program_.WaitForWindow("#32770", "", mainDialog_, kShowTimeoutMs);
  if (!dialog) {
    std::fprintf(stderr, "screenshots: the %s dialog did not come up\n", name);
    return false;
  }
  const bool shot = pictures_.Shoot(name, PictureFolder::Around(dialog));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return program_.WaitUntilHidden(dialog, kShowTimeoutMs) && shot;
}
