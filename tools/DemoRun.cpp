#include "tools/DemoRun.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "resources/resource.h"
#include "tests/common/ProgramTexts.h"
#include "tools/PictureFolder.h"
#include "tools/ProgramProcess.h"
#include "tools/ScreenPicture.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;
// How often the program's windows are looked at while the run goes on.
constexpr DWORD kLookMs = 50;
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

bool StillFilling(HWND preview) {
  char title[MAX_PATH] = {};
  GetWindowTextA(preview, title, sizeof(title));
  return std::strncmp(title, kFillingTitlePrefix, std::strlen(kFillingTitlePrefix)) == 0;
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
  HWND filling = WaitForPreview(kFillingTitlePrefix);
  if (!filling || !ShootFilling(filling))
    return false;
  preview_ = WaitForPreview(kSavedTitlePrefix);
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
    std::fprintf(stderr, "screenshots: the preview was done before it could be pictured filling\n");
    return false;
  }
  return pictures_.Save("run-filling", *kept[kept.size() / 2]);
}

HWND DemoRun::WaitForPreview(const char* prefix) const {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kRunTimeoutMs) {
    HWND preview = program_.WaitForWindow(nullptr, prefix, nullptr, kLookMs);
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
