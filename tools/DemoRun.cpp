#include "tools/DemoRun.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/PreviewWindow.h"
#include "base/ProgramText.h"
#include "harness/ProgramTexts.h"
#include "resources/resource.h"
#include "tools/PictureFolder.h"
#include "tools/ProgramProcess.h"
#include "tools/ScreenPicture.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;
// How often the program's windows are looked at while the run goes on.
constexpr DWORD kLookMs = 50;
// How often the preview's title is read until it says the sheet fills.
constexpr DWORD kTitleLookMs = 5;
// The filling preview is pictured this often at first. A run's length is not known beforehand:
// when this many pictures are kept, every other one goes and the time between them doubles, so
// that those kept stay evenly spread over the run.
constexpr DWORD kFillingLookMs = 50;
constexpr size_t kMostFillingPictures = 32;
// The static that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

std::string ItemText(HWND dialog, int id) {
  char text[MAX_PATH] = {};
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

bool TitleBegins(HWND window, const char* prefix) {
  char title[MAX_PATH] = {};
  GetWindowTextA(window, title, sizeof(title));
  return std::strncmp(title, prefix, std::strlen(prefix)) == 0;
}

// How a preview title of the program's language begins, before its "[WxH]": the program speaks
// the language of the display, as this tool does.
std::string TitlePrefix(UINT id) {
  const std::string title = ProgramText::Get(id);
  return title.substr(0, title.find('['));
}

bool StillFilling(HWND preview) {
  return TitleBegins(preview, TitlePrefix(IDS_FILLING_TITLE).c_str());
}

bool Saved(HWND preview) {
  return TitleBegins(preview, TitlePrefix(IDS_SAVED_TITLE).c_str());
}

// True when the file begins as a JPEG or BMP file does.
bool LooksLikeASheet(const std::string& path) {
  char head[3] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  const size_t got = std::fread(head, 1, sizeof(head), file);
  std::fclose(file);
  return (got == 3 && std::memcmp(head, "\xFF\xD8\xFF", 3) == 0) ||
         (got >= 2 && std::memcmp(head, "BM", 2) == 0);
}

}  // namespace

DemoRun::DemoRun(const ProgramProcess& program, HWND mainDialog, PictureFolder& pictures)
    : program_(program), mainDialog_(mainDialog), pictures_(pictures) {}

bool DemoRun::Run(const std::string& outputFolder) {
  SendMessageA(GetDlgItem(mainDialog_, IDC_MAIN_OUTPUT_FOLDER), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(outputFolder.c_str()));
  PostMessageA(mainDialog_, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CREATE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(mainDialog_, IDC_MAIN_CREATE)));
  // Found by its class, whatever it says yet: on a fast machine the run may be over before a
  // look at its title, and a finished run is as good a run.
  HWND preview = WaitForPreview(kPreviewClassName, "");
  if (!preview || !ShootFilling(preview))
    return false;
  preview_ = WaitForPreview(nullptr, TitlePrefix(IDS_SAVED_TITLE).c_str());
  if (!preview_ || !pictures_.Shoot("run-finished", PictureFolder::Around(preview_)))
    return false;
  sheet_ = NamedSheet();
  if (!LooksLikeASheet(sheet_)) {
    std::fprintf(stderr, "screenshots: the run saved no sheet at %s\n", sheet_.c_str());
    return false;
  }
  return true;
}

bool DemoRun::ShootFilling(HWND preview) {
  std::vector<std::unique_ptr<ScreenPicture>> kept;
  DWORD lookMs = kFillingLookMs;
  // The preview says it opens the movie first, then that it fills.
  const DWORD start = GetTickCount();
  while (IsWindow(preview) && !StillFilling(preview) && !Saved(preview) &&
         GetTickCount() - start < kRunTimeoutMs)
    Sleep(kTitleLookMs);
  while (StillFilling(preview)) {
    auto picture = std::make_unique<ScreenPicture>();
    if (!picture->Take(PictureFolder::Around(preview)))
      return false;
    // One taken as the run ended may show the end.
    if (!StillFilling(preview))
      break;
    kept.push_back(std::move(picture));
    if (kept.size() == kMostFillingPictures) {
      for (size_t i = 1; i < kept.size() / 2; ++i)
        kept[i] = std::move(kept[2 * i]);
      kept.resize(kept.size() / 2);
      lookMs *= 2;
    }
    Sleep(lookMs);
  }
  if (kept.empty()) {
    std::fprintf(stderr,
                 "screenshots: the sheet was done before the preview could be pictured filling;"
                 " run-filling.png is left out\n");
    return true;
  }
  return pictures_.Save("run-filling", *kept[kept.size() / 2]);
}

HWND DemoRun::WaitForPreview(const char* className, const char* prefix) const {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kRunTimeoutMs) {
    HWND preview = program_.WaitForWindow(className, prefix, nullptr, kLookMs);
    if (preview)
      return preview;
    HWND box = program_.WaitForWindow("#32770", "", mainDialog_, 0);
    if (box) {
      std::fprintf(stderr, "screenshots: the program asks \"%s\" instead of making the sheet\n",
                   ItemText(box, kMessageBoxTextId).c_str());
      return nullptr;
    }
  }
  std::fprintf(stderr, "screenshots: no preview titled \"%s...\" within %lu ms\n", prefix,
               kRunTimeoutMs);
  return nullptr;
}

std::string DemoRun::NamedSheet() const {
  const bool jpeg =
      SendDlgItemMessageA(mainDialog_, IDC_MAIN_JPEG, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return ItemText(mainDialog_, IDC_MAIN_OUTPUT_FOLDER) + "\\" +
         ItemText(mainDialog_, IDC_MAIN_IMAGE_NAME) + (jpeg ? ".jpg" : ".bmp");
}
