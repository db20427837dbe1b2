#include "imaging/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include "jpeglib.h"

namespace {

// The standard error manager ends the process on a fatal error (a failed write, an image
// beyond the library's size limit). This one reports the message the standard way and then
// jumps back to the writer, which cleans up and fails.
struct UnwindingErrorManager {
  jpeg_error_mgr standard;  // first, so the library's pointer to it is a pointer to the whole
  std::jmp_buf unwind;
};

[[noreturn]] void UnwindOnFatalError(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<UnwindingErrorManager*>(info->err)->unwind, 1);
}

// Encodes the rows top to bottom into `file`; true when the library finished, false after a
// fatal library error. The compressor and error manager live in the caller's frame and only plain
// data lives in this one, so the jump back skips no destructor and leaves nothing stale.
bool Compress(const JpegRows& rows,
              int quality,
              int progressive,
              FILE* file,
              jpeg_compress_struct& info,
              UnwindingErrorManager& errors) {
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = UnwindOnFatalError;
  if (setjmp(errors.unwind)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);

  // Described before the defaults so they are chosen for colour input. The rows lie in
  // memory as blue, green, red; the library reads them in that order without a copy.
  info.image_width = static_cast<JDIMENSION>(rows.width);
  info.image_height = static_cast<JDIMENSION>(rows.height);
  info.input_components = kJpegBytesPerPixel;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);

  const BYTE* row = rows.topRow;
  while (info.next_scanline < info.image_height) {
    JSAMPROW scanline[1] = {const_cast<JSAMPROW>(row)};
    jpeg_write_scanlines(&info, scanline, 1);
    row -= rows.stride;
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool WriteJpeg(const char* path, const JpegRows& rows, int quality, int progressive) {
  FILE* file = std::fopen(path, "wb");
  if (!file)
    return false;

  // Zeroed so that destroying after a failure inside jpeg_create_compress is safe.
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof(info));
  UnwindingErrorManager errors;
  bool written = Compress(rows, quality, progressive, file, info, errors);
  // The library flushes and checks the stream when it finishes; a late error or a failed
  // close still means the file on disk is incomplete.
  if (std::ferror(file))
    written = false;
  if (std::fclose(file) != 0)
    written = false;
  if (!written)
    DeleteFileA(path);
  return written;
}
