#pragma once
#include <windows.h>

#include <string>

class ScreenPicture;

// The folder the pictures go to, one PNG file a picture, each named as the caller says.
class PictureFolder {
 public:
  explicit PictureFolder(const std::string& path);

  // Pictures `area` once it has painted and settled into <name>.png.
  bool Shoot(const char* name, const RECT& area);
  // Writes a picture taken before into <name>.png.
  bool Save(const char* name, const ScreenPicture& picture) const;

  // The window's rectangle with a margin, so that its edges show.
  static RECT Around(HWND window);
  // The smallest rectangle around both windows.
  static RECT Around(HWND window, HWND other);

 private:
  std::string path_;
};
