#include "imaging/DibImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "imaging/JpegWriter.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr int kRowAlignment = 4;
constexpr int kPaletteEntries = 256;
constexpr int kMaskCount = 3;
constexpr DWORD kMasks32[kMaskCount] = {0x00FF0000, 0x0000FF00, 0x000000FF};  // red, green, blue
constexpr DWORD kMasks16[kMaskCount] = {0x7C00, 0x03E0, 0x001F};              // 5-5-5

constexpr WORD kBmpSignature = 0x4D42;  // "BM"
constexpr int kBmpBytesPerPixel = 3;
// Our BMP files have always carried 96 here, as a pixels-per-metre count.
constexpr LONG kBmpResolution = 96;
constexpr DWORD kBmpHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// Below 16 bits a colour table would have to go with the pixels, and Draw hands none over.
constexpr int kMinDrawBytesPerPixel = 2;

LONGLONG RowBytes(LONGLONG width, int bytesPerPixel) {
  return (width * bytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

bool IsSupportedDepth(int bitCount) {
  return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Size of the header block CreateDIBSection reads for a depth: masks follow the header at
// 16 and 32 bits, a colour table at 8 bits.
size_t HeaderBlockSize(int bitCount) {
  size_t size = sizeof(BITMAPINFOHEADER);
  if (bitCount == 8)
    size += kPaletteEntries * sizeof(RGBQUAD);
  else if (bitCount == 16 || bitCount == 32)
    size += sizeof(kMasks32);
  return size;
}

// One axis of a rectangle copied between two pictures: where it starts in each and how long it
// is. Computed in 64 bits so that no argument, however large, can overflow.
struct CopySpan {
  LONGLONG dest;
  LONGLONG src;
  LONGLONG length;

  // Cuts the span to what lies inside both pictures; false when nothing is left.
  bool Clip(LONGLONG destLimit, LONGLONG srcLimit) {
    if (dest < 0) {
      length += dest;
      src -= dest;
      dest = 0;
    }
    if (src < 0) {
      length += src;
      dest -= src;
      src = 0;
    }
    length = std::min({length, destLimit - dest, srcLimit - src});
    return length > 0;
  }
};

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

bool DibImage::Create(int newWidth, int newHeight, int bitCount, const RGBQUAD* palette) {
  Release();
  if (newWidth <= 0 || newHeight <= 0 || !IsSupportedDepth(bitCount))
    return false;
  // The geometry fields are 32-bit; a bitmap whose size they cannot hold is refused.
  if (RowBytes(newWidth, bitCount / kBitsPerByte) * newHeight > INT_MAX)
    return false;

  BYTE* block = static_cast<BYTE*>(std::calloc(1, HeaderBlockSize(bitCount)));
  if (!block)
    return false;
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = newWidth;
  header->biHeight = newHeight;  // positive: rows bottom-up
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitCount);
  header->biCompression = (bitCount == 16 || bitCount == 32) ? BI_BITFIELDS : BI_RGB;
  BYTE* afterHeader = block + sizeof(BITMAPINFOHEADER);
  if (bitCount == 32)
    std::memcpy(afterHeader, kMasks32, sizeof(kMasks32));
  else if (bitCount == 16)
    std::memcpy(afterHeader, kMasks16, sizeof(kMasks16));
  else if (bitCount == 8 && palette)
    std::memcpy(afterHeader, palette, kPaletteEntries * sizeof(RGBQUAD));

  void* pixels = nullptr;
  bitmap.Reset(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS,
                                &pixels, nullptr, 0));
  std::free(block);
  if (!bitmap.Handle())
    return false;
  BITMAP geometry = {};
  GetObject(bitmap.Handle(), sizeof(geometry), &geometry);
  width = geometry.bmWidth;
  height = geometry.bmHeight;
  bytesPerPixel = geometry.bmBitsPixel / kBitsPerByte;
  stride = static_cast<int>(RowBytes(width, bytesPerPixel));
  bits = static_cast<BYTE*>(geometry.bmBits);
  topRowOffset = (height - 1) * stride;
  return true;
}

void DibImage::Release() {
  bitmap.Release();
  width = 0;
  height = 0;
  stride = 0;
  bytesPerPixel = 0;
  bits = nullptr;
  topRowOffset = 0;
}

BYTE* DibImage::PixelAddress(int x, int y) const {
  if (!bitmap.Handle() || x < 0 || y < 0 || x >= width || y >= height)
    return nullptr;
  return bits + topRowOffset + x * bytesPerPixel - static_cast<ptrdiff_t>(y) * stride;
}

void DibImage::StretchCopyTo(DibImage& dest, bool halftone) const {
  if (!bitmap.Handle() || !dest.bitmap.Handle() || &dest == this)
    return;
  const MemoryDc destDc;
  const MemoryDc srcDc;
  if (!destDc.Dc() || !srcDc.Dc())
    return;
  const SelectedObject destSelected(destDc.Dc(), dest.bitmap.Handle());
  const SelectedObject srcSelected(srcDc.Dc(), bitmap.Handle());
  if (halftone) {
    SetStretchBltMode(destDc.Dc(), HALFTONE);
    SetBrushOrgEx(destDc.Dc(), 0, 0, nullptr);
  } else {
    SetStretchBltMode(destDc.Dc(), COLORONCOLOR);
  }
  StretchBlt(destDc.Dc(), 0, 0, dest.width, dest.height, srcDc.Dc(), 0, 0, width, height, SRCCOPY);
  // The caller goes on to touch dest's pixels directly.
  GdiFlush();
}

void DibImage::Paste(int destX,
                     int destY,
                     const DibImage& source,
                     int srcX,
                     int srcY,
                     int cx,
                     int cy) {
  // The copy is byte for byte, so only pictures of one pixel size can be pasted.
  if (!bitmap.Handle() || !source.bitmap.Handle() || bytesPerPixel != source.bytesPerPixel)
    return;
  CopySpan across = {destX, srcX, cx ? cx : source.width};
  CopySpan down = {destY, srcY, cy ? cy : source.height};
  if (!across.Clip(width, source.width) || !down.Clip(height, source.height))
    return;

  const size_t rowBytes = static_cast<size_t>(across.length) * bytesPerPixel;
  for (LONGLONG row = 0; row < down.length; ++row) {
    BYTE* to = PixelAddress(static_cast<int>(across.dest), static_cast<int>(down.dest + row));
    const BYTE* from =
        source.PixelAddress(static_cast<int>(across.src), static_cast<int>(down.src + row));
    std::memmove(to, from, rowBytes);
  }
}

void DibImage::Draw(HDC hdc, int destX, int destY, int cx, int cy, int srcX, int srcY) const {
  if (!bitmap.Handle() || bytesPerPixel < kMinDrawBytesPerPixel)
    return;
  // Device coordinates must stay representable; the device context clips the rest.
  CopySpan across = {destX, srcX, cx ? cx : width};
  CopySpan down = {destY, srcY, cy ? cy : height};
  if (!across.Clip(INT_MAX, width) || !down.Clip(INT_MAX, height))
    return;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bytesPerPixel * kBitsPerByte);
  info.bmiHeader.biCompression = BI_RGB;
  const int rows = static_cast<int>(down.length);
  // The source y counts from the bottom row, as the rows are stored bottom-up.
  const int srcYFromBottom = height - rows - static_cast<int>(down.src);
  SetDIBitsToDevice(hdc, static_cast<int>(across.dest), static_cast<int>(down.dest),
                    static_cast<DWORD>(across.length), static_cast<DWORD>(rows),
                    static_cast<int>(across.src), srcYFromBottom, 0, static_cast<UINT>(height),
                    bits, &info, DIB_RGB_COLORS);
}

bool DibImage::SaveBmp(const char* path) const {
  if (!bitmap.Handle() || bytesPerPixel != kBmpBytesPerPixel)
    return false;
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;

  const DWORD pixelBytes = static_cast<DWORD>(stride) * static_cast<DWORD>(height);
  BITMAPFILEHEADER fileHeader = {};
  fileHeader.bfType = kBmpSignature;
  fileHeader.bfSize = kBmpHeadersSize + pixelBytes;
  fileHeader.bfOffBits = kBmpHeadersSize;
  BITMAPINFOHEADER infoHeader = {};
  infoHeader.biSize = sizeof(BITMAPINFOHEADER);
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = static_cast<WORD>(bytesPerPixel * kBitsPerByte);
  infoHeader.biCompression = BI_RGB;
  infoHeader.biXPelsPerMeter = kBmpResolution;
  infoHeader.biYPelsPerMeter = kBmpResolution;

  const bool written = WriteAll(file, &fileHeader, sizeof(fileHeader)) &&
                       WriteAll(file, &infoHeader, sizeof(infoHeader)) &&
                       WriteAll(file, bits, pixelBytes);
  const bool closed = CloseHandle(file) != 0;
  if (written && closed)
    return true;
  // A partly written picture must not pass for a saved one.
  DeleteFileA(path);
  return false;
}

bool DibImage::SaveJpeg(const char* path, int quality, int progressive) const {
  if (!bitmap.Handle() || bytesPerPixel != kJpegBytesPerPixel)
    return false;
  const JpegRows rows = {width, height, bits + topRowOffset, stride};
  return WriteJpeg(path, rows, quality, progressive);
}
