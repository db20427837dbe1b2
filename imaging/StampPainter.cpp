#include "imaging/StampPainter.h"

#include <algorithm>
#include <string>

#include "base/WideText.h"
#include "imaging/DibImage.h"
#include "imaging/MemoryDc.h"
#include "imaging/SelectedObject.h"
#include "imaging/UiFont.h"

namespace {

// Letters an eighth of the cell high read at a glance and leave the picture its room.
constexpr int kCellHeightPerText = 8;
// Below 9 pixels the UI font's digits blur into each other.
constexpr int kMinTextHeight = 9;
// A stamp never takes more than a third of the cell's height.
constexpr int kCellHeightPerStamp = 3;
constexpr int kTextHeightPerOutline = 10;
constexpr int kTextHeightPerMargin = 4;
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(0, 0, 0);
constexpr int kMinBytesPerPixel = 3;

}  // namespace

bool StampPainter::SetUp(int cellHeight) {
  font_.Release();
  textHeight_ = 0;
  const int height = std::max(kMinTextHeight, cellHeight / kCellHeightPerText);
  const MemoryDc dc;
  if (!MakeMessageFont(height, FW_BOLD, font_) || !dc.Dc())
    return false;
  const SelectedObject selected(dc.Dc(), font_.Handle());
  TEXTMETRICW metrics;
  if (!GetTextMetricsW(dc.Dc(), &metrics))
    return false;

  const int outline = std::max(1, height / kTextHeightPerOutline);
  const int margin = std::max(1, height / kTextHeightPerMargin);
  if (metrics.tmHeight + 2 * outline + 2 * margin > cellHeight / kCellHeightPerStamp) {
    font_.Release();
    return false;
  }
  textHeight_ = height;
  lineHeight_ = metrics.tmHeight;
  outline_ = outline;
  margin_ = margin;
  return true;
}

int StampPainter::Measure(const char* text) const {
  const MemoryDc dc;
  if (!font_.Handle() || !dc.Dc())
    return -1;
  const SelectedObject selected(dc.Dc(), font_.Handle());
  // Wide: the ANSI calls would read the UTF-8 bytes in the font's own code page.
  const std::wstring wide = WideFromUtf8(text);
  SIZE size;
  if (!GetTextExtentPoint32W(dc.Dc(), wide.c_str(), static_cast<int>(wide.size()), &size))
    return -1;
  return size.cx + 2 * outline_;
}

int StampPainter::Room(int cellWidth) const {
  return font_.Handle() ? cellWidth - 2 * margin_ : 0;
}

bool StampPainter::Paint(DibImage& image,
                         const RECT& cell,
                         const char* text,
                         StampCorner corner) const {
  if (!font_.Handle() || !image.Bits() || image.BytesPerPixel() < kMinBytesPerPixel)
    return false;
  // The cell as it lies on the image; a cell hanging over the edge keeps the stamp off it.
  RECT inside;
  const RECT whole = {0, 0, image.Width(), image.Height()};
  if (!IntersectRect(&inside, &cell, &whole) || !EqualRect(&inside, &cell))
    return false;
  const int width = Measure(text);
  const int height = lineHeight_ + 2 * outline_;
  if (width < 0 || width > Room(cell.right - cell.left) ||
      height + 2 * margin_ > cell.bottom - cell.top)
    return false;

  const bool left = corner == StampCorner::kTopLeft || corner == StampCorner::kBottomLeft;
  const bool top = corner == StampCorner::kTopLeft || corner == StampCorner::kTopRight;
  RECT stamp;
  stamp.left = left ? cell.left + margin_ : cell.right - margin_ - width;
  stamp.top = top ? cell.top + margin_ : cell.bottom - margin_ - height;
  stamp.right = stamp.left + width;
  stamp.bottom = stamp.top + height;

  const MemoryDc dc;
  if (!dc.Dc())
    return false;
  const SelectedObject bitmap(dc.Dc(), image.Handle());
  const SelectedObject font(dc.Dc(), font_.Handle());
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextAlign(dc.Dc(), TA_LEFT | TA_TOP);
  const std::wstring wide = WideFromUtf8(text);
  const UINT length = static_cast<UINT>(wide.size());
  const int x = stamp.left + outline_;
  const int y = stamp.top + outline_;
  // The rim: the letters in dark at every offset within the outline's radius, then the light
  // letters on top. Clipped to the stamp, so nothing else of the cell changes.
  SetTextColor(dc.Dc(), kDark);
  for (int dy = -outline_; dy <= outline_; ++dy) {
    for (int dx = -outline_; dx <= outline_; ++dx) {
      if ((dx || dy) && dx * dx + dy * dy <= outline_ * outline_ + outline_)
        ExtTextOutW(dc.Dc(), x + dx, y + dy, ETO_CLIPPED, &stamp, wide.c_str(), length, nullptr);
    }
  }
  SetTextColor(dc.Dc(), kLight);
  ExtTextOutW(dc.Dc(), x, y, ETO_CLIPPED, &stamp, wide.c_str(), length, nullptr);
  // The caller goes on to touch the pixels directly.
  GdiFlush();
  return true;
}
