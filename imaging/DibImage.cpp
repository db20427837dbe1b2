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

bool DibImage::Create(int width, int height, int bitCount, const RGBQUAD* palette) {
  Release();
  if (width <= 0 || height <= 0 || !IsSupportedDepth(bitCount))
    return false;
  // The geometry fields are 32-bit; a bitmap whose size they cannot hold is refused.
  if (RowBytes(width, bitCount / kBitsPerByte) * height > INT_MAX)
    return false;

  BYTE* block = static_cast<BYTE*>(std::calloc(1, HeaderBlockSize(bitCount)));
  if (!block)
    return false;
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;  // positive: rows bottom-up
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
  bitmap_.Reset(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS,
                                 &pixels, nullptr, 0));
  std::free(block);
  if (!bitmap_.Handle())
    return false;
  BITMAP geometry = {};
  GetObject(bitmap_.Handle(), sizeof(geometry), &geometry);
  width_ = geometry.bmWidth;
  height_ = geometry.bmHeight;
  bytesPerPixel_ = geometry.bmBitsPixel / kBitsPerByte;
  stride_ = static_cast<int>(RowBytes(width_, bytesPerPixel_));
  bits_ = static_cast<BYTE*>(geometry.bmBits);
  topRowOffset_ = (height_ - 1) * stride_;
  return true;
}

void DibImage::Release() {
  bitmap_.Release();
  width_ = 0;
  height_ = 0;
  stride_ = 0;
  bytesPerPixel_ = 0;
  bits_ = nullptr;
  topRowOffset_ = 0;
}

BYTE* DibImage::PixelAddress(int x, int y) const {
  if (!bitmap_.Handle() || x < 0 || y < 0 || x >= width_ || y >= height_)
    return nullptr;
  return bits_ + topRowOffset_ + x * bytesPerPixel_ - static_cast<ptrdiff_t>(y) * stride_;
}

void DibImage::StretchCopyTo(DibImage& dest, bool halftone) const {
  if (!bitmap_.Handle() || !dest.bitmap_.Handle() || &dest == this)
    return;
  const MemoryDc destDc;
  const MemoryDc srcDc;
  if (!destDc.Dc() || !srcDc.Dc())
    return;
  const SelectedObject destSelected(destDc.Dc(), dest.bitmap_.Handle());
  const SelectedObject srcSelected(srcDc.Dc(), bitmap_.Handle());
  if (halftone) {
    SetStretchBltMode(destDc.Dc(), HALFTONE);
    SetBrushOrgEx(destDc.Dc(), 0, 0, nullptr);
  } else {
    SetStretchBltMode(destDc.Dc(), COLORONCOLOR);
  }
  StretchBlt(destDc.Dc(), 0, 0, dest.width_, dest.height_, srcDc.Dc(), 0, 0, width_, height_,
             SRCCOPY);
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
  if (!bitmap_.Handle() || !source.bitmap_.Handle() || bytesPerPixel_ != source.bytesPerPixel_)
    return;
  CopySpan across = {destX, srcX, cx ? cx : source.width_};
  CopySpan down = {destY, srcY, cy ? cy : source.height_};
  if (!across.Clip(width_, source.width_) || !down.Clip(height_, source.height_))
    return;

  const size_t rowBytes = static_cast<size_t>(across.length) * bytesPerPixel_;
  for (LONGLONG row = 0; row < down.length; ++row) {
    BYTE* to = PixelAddress(static_cast<int>(across.dest), static_cast<int>(down.dest + row));
    const BYTE* from =
        source.PixelAddress(static_cast<int>(across.src), static_cast<int>(down.src + row));
    std::memmove(to, from, rowBytes);
  }
}

void DibImage::Draw(HDC hdc, int destX, int destY, int cx, int cy, int srcX, int srcY) const {
  if (!bitmap_.Handle() || bytesPerPixel_ < kMinDrawBytesPerPixel)
    return;
  // Device coordinates must stay representable; the device context clips the rest.
  CopySpan across = {destX, srcX, cx ? cx : width_};
  CopySpan down = {destY, srcY, cy ? cy : height_};
  if (!across.Clip(INT_MAX, width_) || !down.Clip(INT_MAX, height_))
    return;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bytesPerPixel_ * kBitsPerByte);
  info.bmiHeader.biCompression = BI_RGB;
  const int rows = static_cast<int>(down.length);
  // The source y counts from the bottom row, as the rows are stored bottom-up.
  const int srcYFromBottom = height_ - rows - static_cast<int>(down.src);
  SetDIBitsToDevice(hdc, static_cast<int>(across.dest), static_cast<int>(down.dest),
                    static_cast<DWORD>(across.length), static_cast<DWORD>(rows),
                    static_cast<int>(across.src), srcYFromBottom, 0, static_cast<UINT>(height_),
                    bits_, &info, DIB_RGB_COLORS);
}

bool DibImage::SaveBmp(const char* path) const {
  if (!bitmap_.Handle() || bytesPerPixel_ != kBmpBytesPerPixel)
    return false;
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;

  const DWORD pixelBytes = static_cast<DWORD>(stride_) * static_cast<DWORD>(height_);
  BITMAPFILEHEADER fileHeader = {};
  fileHeader.bfType = kBmpSignature;
  fileHeader.bfSize = kBmpHeadersSize + pixelBytes;
  fileHeader.bfOffBits = kBmpHeadersSize;
  BITMAPINFOHEADER infoHeader = {};
  infoHeader.biSize = sizeof(BITMAPINFOHEADER);
  infoHeader.biWidth = width_;
  infoHeader.biHeight = height_;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = static_cast<WORD>(bytesPerPixel_ * kBitsPerByte);
  infoHeader.biCompression = BI_RGB;
  infoHeader.biXPelsPerMeter = kBmpResolution;
  infoHeader.biYPelsPerMeter = kBmpResolution;

  const bool written = WriteAll(file, &fileHeader, sizeof(fileHeader)) &&
                       WriteAll(file, &infoHeader, sizeof(infoHeader)) &&
                       WriteAll(file, bits_, pixelBytes);
  const bool closed = CloseHandle(file) != 0;
  if (written && closed)
    return true;
  // A partly written picture must not pass for a saved one.
  DeleteFileA(path);
  return false;
}

bool DibImage::SaveJpeg(const char* path, int quality, int progressive) const {
  if (!bitmap_.Handle() || bytesPerPixel_ != kJpegBytesPerPixel)
    return false;
  const JpegRows rows = {width_, height_, bits_ + topRowOffset_, stride_};
  return WriteJpeg(path, rows, quality, progressive);
}
