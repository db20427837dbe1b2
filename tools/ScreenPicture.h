#pragma once
#include <windows.h>

#include <string>

#include "imaging/DibImage.h"

// A copy of part of the screen, saved as a PNG file. Taken from the screen rather than asked of
// the window: under Wine another process's window prints black (PrintWindow), while the screen
// holds every window as a user sees it.
class ScreenPicture {
 public:
  ScreenPicture() = default;
  ScreenPicture(const ScreenPicture&) = delete;
  ScreenPicture& operator=(const ScreenPicture&) = delete;

  // Copies `area` (screen pixels, kept on the screen) into the picture.
  bool Take(const RECT& area);
  // Takes `area` again and again until two pictures in a row are the same, so that a window that
  // has just come up is shown once it has painted; false when it never settled within timeoutMs.
  bool TakeSettled(const RECT& area, DWORD timeoutMs);
  // Writes the picture to `path` (code page 932) as PNG through the Windows Imaging Component.
  bool SavePng(const std::string& path) const;

 private:
  DibImage image_;
};
