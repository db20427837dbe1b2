#pragma once

class DibImage;

// Writes pictures as PNG files through the Windows Imaging Component, which every Windows (and
// Wine) has, so no library ships for it. Lossless: 8-bit blue, green, red, no alpha (the
// fourth byte of a 32-bit picture is not a colour and is dropped).
class PngWriter {
 public:
  // Writes a 24- or 32-bit picture to `path` (UTF-8), replacing any file there. True
  // on success; on failure no file of this call is left behind. Callable on any thread: COM is
  // joined for the call only, in the apartment the thread already has if it has one.
  static bool Write(const DibImage& image, const char* path);
};
