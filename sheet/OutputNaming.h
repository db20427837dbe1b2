#pragma once

#include <cstdint>

#include "base/TextBuffer.h"
#include "sheet/ImageFormat.h"

// Dir_ExFlag bit 0: in movie-name mode, append the movie's extension and size to the name.
constexpr uint16_t kDirExFlagExtAndSize = 0x01;

// Everything the name of a saved sheet depends on; the movie's job holds it whole, and the save
// step hands it on as it stands. Texts are empty until assigned.
struct OutputNameInput {
  TextBuffer outputFolder;
  TextBuffer imageName;
  ImageFormat format = ImageFormat::kJpeg;
  bool folderRun = false;
  uint16_t dirFlag = 0;    // folder runs: 0 = named after the movie, else image name + serial
  uint16_t dirExFlag = 0;  // bit 0: append "[ext][size]" to a name taken from the movie
  uint16_t dirCol = 0;     // minimum digits of the serial number; 0 = no padding
  int32_t serialNumber = 0;
  TextBuffer movieFolder;  // folder runs named after the movie: the movie's folder
  TextBuffer movieName;    // and its file name
};

// The output path: folder, a backslash (always, even after one), the name, ".jpg", ".bmp" or
// ".png".
// Never fails; a missing movie counts as 0 bytes. The movie's size is read from the disk.
void BuildOutputPath(const OutputNameInput& input, TextBuffer& path);
// The same with `serialNumber` in place of the input's own.
void BuildOutputPath(const OutputNameInput& input, int32_t serialNumber, TextBuffer& path);

// Whether the answer to the overwrite question lets the sheet replace the file: only a Yes does,
// so a question that could not be shown never counts as consent.
bool OverwriteAllowed(int answer);
