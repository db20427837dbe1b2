#include "imaging/PngWriter.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <vector>

#include "base/ComPtr.h"
#include "base/ScopedCom.h"
#include "imaging/DibImage.h"

namespace {

constexpr int kPngBytesPerPixel = 3;
constexpr int kPaddedBytesPerPixel = 4;  // a 32-bit picture's pixels: the fourth byte is unused
// Rows are handed to the encoder in blocks of about this size: few calls, little memory.
constexpr size_t kBlockBytes = 1 << 20;
// Room reserved beyond the picture's own bytes for the file's chunks and the deflate blocks'
// headers: far more than they take.
constexpr ULONGLONG kOverheadPerMille = 4;
constexpr ULONGLONG kFixedOverhead = 64 * 1024;
// Rows unfiltered: under Wine, on three 3200 x 1800 sheets (test pattern, fractal, grainy
// gradients), 1.2 to 3.3 times as fast as the default adaptive filtering, the files from 26%
// smaller to 12% larger.
constexpr BYTE kRowFilter = WICPngFilterNone;
// What Windows' encoder writes when told nothing; said outright so Wine writes the same.
constexpr double kDotsPerInch = 96.0;

// Copies `count` rows from `top` down, as 3-byte pixels, into `block` (tightly packed).
void CopyRows(const DibImage& image, int top, int count, std::vector<BYTE>& block) {
  const int width = image.Width();
  const int bytesPerPixel = image.BytesPerPixel();
  BYTE* to = block.data();
  for (int y = top; y < top + count; ++y) {
    const BYTE* from = image.PixelAddress(0, y);
    if (bytesPerPixel == kPngBytesPerPixel) {
      std::copy(from, from + static_cast<size_t>(width) * kPngBytesPerPixel, to);
      to += static_cast<size_t>(width) * kPngBytesPerPixel;
      continue;
    }
    for (int x = 0; x < width; ++x, from += bytesPerPixel, to += kPngBytesPerPixel) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
}

// The rows go top first, a block at a time: the picture's rows lie bottom-up, which the
// encoder's one stride cannot step through.
bool WriteRows(const DibImage& image, IWICBitmapFrameEncode* frame) {
  const UINT rowBytes = static_cast<UINT>(image.Width()) * kPngBytesPerPixel;
  const int blockRows = static_cast<int>(std::max<size_t>(1, kBlockBytes / rowBytes));
  std::vector<BYTE> block(static_cast<size_t>(rowBytes) * std::min(blockRows, image.Height()));
  for (int top = 0; top < image.Height(); top += blockRows) {
    const int count = std::min(blockRows, image.Height() - top);
    CopyRows(image, top, count, block);
    if (FAILED(
            frame->WritePixels(static_cast<UINT>(count), rowBytes, rowBytes * count, block.data())))
      return false;
  }
  return true;
}

// Only a choice of speed: an encoder that does not know the option still writes the picture.
void ChooseRowFilter(IPropertyBag2* options) {
  if (!options)
    return;
  PROPBAG2 option = {};
  option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
  VARIANT value = {};
  value.vt = VT_UI1;
  value.bVal = kRowFilter;
  options->Write(1, &option, &value);
}

// Encodes the whole picture into `stream`.
bool Encode(const DibImage& image, IStream* stream) {
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, factory.PutVoid())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
      FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Put(), options.Put())))
    return false;
  ChooseRowFilter(options.Get());
  if (FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(image.Width()), static_cast<UINT>(image.Height()))) ||
      FAILED(frame->SetResolution(kDotsPerInch, kDotsPerInch)))
    return false;
  // The encoder answers with the format it will really write; anything else would need
  // converting first.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
    return false;
  return WriteRows(image, frame.Get()) && SUCCEEDED(frame->Commit()) &&
         SUCCEEDED(encoder->Commit());
}

// The most bytes a PNG of the picture can take: the rows with their filter bytes, should the
// encoder find nothing to compress, and the overhead.
ULONGLONG MostPngBytes(const DibImage& image) {
  const ULONGLONG rows = (static_cast<ULONGLONG>(image.Width()) * kPngBytesPerPixel + 1) *
                         static_cast<ULONGLONG>(image.Height());
  return rows + rows * kOverheadPerMille / 1000 + kFixedOverhead;
}

// A memory stream grows by exactly what each write adds and copies everything it holds to do
// it, which made a large sheet take seconds; with its room reserved at once it stays linear.
bool ReserveRoom(IStream* stream, ULONGLONG bytes) {
  ULARGE_INTEGER size;
  size.QuadPart = bytes;
  return SUCCEEDED(stream->SetSize(size));
}

bool WriteAll(HANDLE file, const BYTE* data, ULONGLONG size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(size, MAXDWORD));
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk)
      return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

// Writes what the encoder wrote into the memory stream, up to where it stopped (the stream is
// larger: its room was reserved), to a new file at `path`. A file this call opened but could
// not fill is deleted, so a partial picture never passes for a saved one.
bool WriteStreamToFile(IStream* stream, const char* path) {
  LARGE_INTEGER none = {};
  ULARGE_INTEGER end = {};
  HGLOBAL memory = nullptr;
  if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &end)) ||
      FAILED(GetHGlobalFromStream(stream, &memory)))
    return false;
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(memory));
  if (!bytes)
    return false;
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (file != INVALID_HANDLE_VALUE) {
    written = WriteAll(file, bytes, end.QuadPart);
    written = CloseHandle(file) != 0 && written;
    if (!written)
      DeleteFileA(path);
  }
  GlobalUnlock(memory);
  return written;
}

}  // namespace

bool PngWriter::Write(const DibImage& image, const char* path) {
  const int depth = image.BytesPerPixel();
  if (!image.Bits() || (depth != kPngBytesPerPixel && depth != kPaddedBytesPerPixel))
    return false;
  const ScopedCom com;
  if (!com.Usable())
    return false;
  ComPtr<IStream> stream;
  return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())) &&
         ReserveRoom(stream.Get(), MostPngBytes(image)) && Encode(image, stream.Get()) &&
         WriteStreamToFile(stream.Get(), path);
}
