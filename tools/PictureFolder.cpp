#include "tools/PictureFolder.h"

#include <cstdio>

#include "tools/ScreenPicture.h"

namespace {

// Room around a window in its picture.
constexpr int kMarginPx = 6;
// How long a window that has just come up may take to paint.
constexpr DWORD kSettleTimeoutMs = 5000;

}  // namespace

PictureFolder::PictureFolder(const std::string& path) : path_(path) {}

bool PictureFolder::Shoot(const char* name, const RECT& area) {
  ScreenPicture picture;
  if (!picture.TakeSettled(area, kSettleTimeoutMs)) {
    std::fprintf(stderr, "screenshots: %s did not settle within %lu ms\n", name, kSettleTimeoutMs);
    return false;
  }
  return Save(name, picture);
}

bool PictureFolder::Save(const char* name, const ScreenPicture& picture) const {
  return picture.SavePng(path_ + "\\" + name + ".png");
}

RECT PictureFolder::Around(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  InflateRect(&rect, kMarginPx, kMarginPx);
  return rect;
}

RECT PictureFolder::Around(HWND window, HWND other) {
  const RECT first = Around(window);
  const RECT second = Around(other);
  RECT both = {};
  UnionRect(&both, &first, &second);
  return both;
}
