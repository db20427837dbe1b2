/*
 * Copies a rectangle of the screen into a 24-bit bitmap and encodes that bitmap as PNG. Take fills
 * image_, TakeSettled repeats it until two fingerprints in a row agree, and SavePng writes what
 * the latest Take left there, so a picture has to be taken first. SavePng creates a COM object, so
 * the calling thread must have COM initialized by then.
 */
#include "tools/ScreenPicture.h"

#include <wincodec.h>

#include <cstdint>
#include <cstdio>

#include "base/ComPtr.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"

namespace {

constexpr int kBitCount = 24;
// A look every so often; two the same in a row mean the window is done painting.
constexpr DWORD kSettlePollMs = 150;

// The screen's device context, given back when the holder goes.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_)
      ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
};

// FNV-1a over the pixels: enough to tell two pictures of the same area apart.
uint64_t Fingerprint(const DibImage& image) {
  uint64_t hash = 14695981039346656037ull;
  const BYTE* bytes = image.Bits();
  const size_t size = static_cast<size_t>(image.Stride()) * static_cast<size_t>(image.Height());
  for (size_t i = 0; i < size; ++i)
    hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  // The length counts the closing NUL because of the -1 above: "ab" gives 3, and the NUL is cut
  // off again here.
  wide.resize(static_cast<size_t>(length) - 1);
  return wide;
}

}  // namespace

bool ScreenPicture::Take(const RECT& area) {
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT shown = {};
  // Clips the area to the primary screen: at 1920 x 1080, left -6 and right 200 become 0 and 200,
  // so the picture is 200 wide. An area wholly outside fails.
  if (!IntersectRect(&shown, &area, &screen))
    return false;
  const int width = shown.right - shown.left;
  const int height = shown.bottom - shown.top;
  if (!image_.Create(width, height, kBitCount, nullptr))
    return false;
  ScreenDc screenDc;
  MemoryDc memory;
  if (!screenDc.Dc() || !memory.Dc())
    return false;
  // Declared after the memory DC, so it is destroyed before it.
  SelectedObject selected(memory.Dc(), image_.Handle());
  // CAPTUREBLT brings in layered windows that lie over the area.
  return BitBlt(memory.Dc(), 0, 0, width, height, screenDc.Dc(), shown.left, shown.top,
                SRCCOPY | CAPTUREBLT) != 0;
}

bool ScreenPicture::TakeSettled(const RECT& area, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  if (!Take(area))
    return false;
  uint64_t previous = Fingerprint(image_);
  // The time is checked only before each look, so the last one may end past timeoutMs. Looks A, B,
  // B succeed at the third, after two pauses of 150 ms, and image_ then holds the settled B.
  while (GetTickCount() - start < timeoutMs) {
    Sleep(kSettlePollMs);
    if (!Take(area))
      return false;
    const uint64_t now = Fingerprint(image_);
    if (now == previous)
      return true;
    previous = now;
  }
  return false;
}

bool ScreenPicture::SavePng(const std::string& path) const {
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICBitmap> bitmap;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // Each step builds on those before it, and && stops at the first failure. The frame has to be
  // committed before the encoder, whose commit completes the file.
  const bool saved =
      image_.Bitmap() &&
      SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, factory.PutVoid())) &&
      SUCCEEDED(factory->CreateBitmapFromHBITMAP(image_.Bitmap(), nullptr, WICBitmapIgnoreAlpha,
                                                 bitmap.Put())) &&
      SUCCEEDED(factory->CreateStream(stream.Put())) &&
      SUCCEEDED(stream->InitializeFromFilename(Wide(path).c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) &&
      SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(frame.Put(), nullptr)) &&
      SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(image_.Width(), image_.Height())) &&
      SUCCEEDED(frame->SetPixelFormat(&format)) &&
      SUCCEEDED(frame->WriteSource(bitmap.Get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
      SUCCEEDED(encoder->Commit());
  if (!saved)
    std::fprintf(stderr, "screenshots: could not write %s\n", path.c_str());
  return saved;
}
