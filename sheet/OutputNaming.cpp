/*
 * Builds the path a sheet is saved under: folder, separator, name, extension. A single movie takes
 * the image name as it is; a folder run takes either the image name with a serial number or the
 * movie's own title, optionally followed by its extension and size. Each step appends to the same
 * path buffer, so the order of the calls is the order of the parts.
 */
#include "sheet/OutputNaming.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include <windows.h>

#include "base/FileHelpers.h"
#include "base/TextBuffer.h"
#include "base/TextSeparators.h"

namespace {

const char kBmpExtension[] = ".bmp";
const char kJpegExtension[] = ".jpg";
const char kPngExtension[] = ".png";

const char* ExtensionOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::kBmp:
      return kBmpExtension;
    case ImageFormat::kPng:
      return kPngExtension;
    // JPEG leaves the switch for the final return, which also gives any value outside the enum an
    // extension.
    case ImageFormat::kJpeg:
      break;
  }
  return kJpegExtension;
}
const char kSerialFormat[] = "%d";
// Builds "%03d" from a digit count of 3.
const char kPaddedSerialFormatFormat[] = "%%0%dd";
const char kExtAndSizeFormat[] = "[%s][%" PRIu64 "%s]";
const char kKibibytes[] = "KB";
const char kMebibytes[] = "MB";

constexpr uint64_t kOneMebibyte = 0x100000;
constexpr int kKibibyteShift = 10;
constexpr int kMebibyteShift = 20;
// Room for "%065535d", the widest format a 16-bit digit count gives, and its terminator.
constexpr int kFormatSize = 16;

// Appends printf output of any length: the piece is measured first, so nothing is cut
// whatever the padding asks for.
void AppendFormatted(TextBuffer& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up the argument list it is given, so it gets a copy and args stays
  // fresh for the real formatting.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    TextBuffer piece(length);
    if (piece.Size() > length) {
      std::vsnprintf(piece.Chars(), static_cast<size_t>(piece.Size()), format, args);
      text.Append(piece.Chars());
    }
  }
  va_end(args);
}

void AppendSerialName(const OutputNameInput& input, int32_t serialNumber, TextBuffer& path) {
  path.Append(input.imageName.Chars());
  // A digit count of 0 means plain "%d". Otherwise the count is a minimum: with 3, serial 7 gives
  // "007" and 1234 stays "1234".
  if (input.dirCol == 0) {
    AppendFormatted(path, kSerialFormat, serialNumber);
    return;
  }
  char format[kFormatSize];
  std::snprintf(format, sizeof(format), kPaddedSerialFormatFormat, static_cast<int>(input.dirCol));
  AppendFormatted(path, format, serialNumber);
}

void AppendMovieName(const OutputNameInput& input, TextBuffer& path) {
  // The full path is put together first because the title, the extension and the size on disk are
  // all taken from it.
  TextBuffer moviePath;
  moviePath.Assign(input.movieFolder.Chars());
  moviePath.Append(kPathSeparator);
  moviePath.Append(input.movieName.Chars());

  TextBuffer title;
  moviePath.GetTitle(title);
  path.Append(title.Chars());
  if (!(input.dirExFlag & kDirExFlagExtAndSize))
    return;

  TextBuffer extension;
  moviePath.GetExtension(extension);
  const uint64_t size = FileSizeOf(moviePath.Chars());
  // The shifts drop the remainder: 1,048,575 bytes give "1023KB", 1,572,864 give "1MB", and
  // anything under 1024 bytes gives "0KB".
  if (size < kOneMebibyte)
    AppendFormatted(path, kExtAndSizeFormat, extension.Chars(), size >> kKibibyteShift, kKibibytes);
  else
    AppendFormatted(path, kExtAndSizeFormat, extension.Chars(), size >> kMebibyteShift, kMebibytes);
}

}  // namespace

void BuildOutputPath(const OutputNameInput& input, TextBuffer& path) {
  BuildOutputPath(input, input.serialNumber, path);
}

// The serial number matters only in a folder run with dirFlag set; in the other modes every number
// gives the same path.
void BuildOutputPath(const OutputNameInput& input, int32_t serialNumber, TextBuffer& path) {
  path.Assign(input.outputFolder.Chars());
  path.Append(kPathSeparator);
  if (!input.folderRun)
    path.Append(input.imageName.Chars());
  else if (input.dirFlag != 0)
    AppendSerialName(input, serialNumber, path);
  else
    AppendMovieName(input, path);
  path.Append(ExtensionOf(input.format));
}

bool OverwriteAllowed(int answer) {
  return answer == IDYES;
}
