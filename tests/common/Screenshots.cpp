/*
 * Requests a picture of a screen area from an outside script by exchanging files in a folder named
 * by an environment variable. TakeScreenshot() lets the windows paint, publishes a .ready file and
 * waits about 20 seconds at most for a .done file, still handling this thread's messages.
 */
#include "common/Screenshots.h"

#include <cstdio>
#include <string>

#include "common/WindowDriving.h"

namespace {

constexpr char kFolderVariable[] = "PINDAREL_SHOTS_DIR";
constexpr DWORD kWaitMs = 20000;
constexpr DWORD kPollMs = 20;
// Room around a window in its picture.
constexpr int kMarginPx = 6;

std::string ShotsFolder() {
  char folder[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA(kFolderVariable, folder, sizeof(folder));
  // For a value that does not fit, the call returns the size needed, so an overlong path counts as
  // unset.
  return length > 0 && length < sizeof(folder) ? folder : "";
}

void PumpFor(DWORD ms) {
  // The unsigned difference stays right when the tick count wraps to 0.
  DWORD start = GetTickCount();
  do {
    PumpMessages();
    Sleep(kPollMs);
  } while (GetTickCount() - start < ms);
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

RECT AroundWindow(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  InflateRect(&rect, kMarginPx, kMarginPx);
  rect.left = rect.left < 0 ? 0 : rect.left;
  rect.top = rect.top < 0 ? 0 : rect.top;
  return rect;
}

bool ScreenshotsWanted() {
  return !ShotsFolder().empty();
}

int TakeScreenshot(const char* name, const RECT& area, DWORD paintMs) {
  std::string base = ShotsFolder() + "\\" + name;
  std::string pending = base + ".tmp";
  std::string ready = base + ".ready";
  std::string done = base + ".done";
  PumpFor(paintMs);
  // Written under another name first, so the script never reads half a request.
  FILE* request = std::fopen(pending.c_str(), "w");
  if (!request)
    return 0;
  // Left, top, width and height: an area from (10, 20) to (110, 80) gives "10 20 100 60".
  std::fprintf(request, "%ld %ld %ld %ld\n", area.left, area.top, area.right - area.left,
               area.bottom - area.top);
  std::fclose(request);
  if (!MoveFileA(pending.c_str(), ready.c_str()))
    return 0;
  DWORD start = GetTickCount();
  while (!FileExists(done) && GetTickCount() - start < kWaitMs)
    PumpFor(kPollMs);
  int taken = FileExists(done) ? 1 : 0;
  DeleteFileA(done.c_str());
  DeleteFileA(ready.c_str());
  return taken;
}
