/*
 * Copies the system's message font description, overrides its size, weight and smoothing, and
 * leaves the created font in the caller's holder.
 */
#include "imaging/UiFont.h"

#include <windows.h>

#include "imaging/GdiObject.h"

namespace {

bool MessageFont(LOGFONTW& font) {
  NONCLIENTMETRICSW metrics = {};
  // Windows rejects the query unless the structure states its own size.
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
    return false;
  font = metrics.lfMessageFont;
  return true;
}

}  // namespace

bool MakeMessageFont(int height, int weight, GdiObject& font) {
  LOGFONTW description;
  if (!MessageFont(description))
    return false;
  description.lfHeight = -height;  // negative: the letters' height, without the line's leading
  // Zero lets GDI choose a width in proportion to the new height.
  description.lfWidth = 0;
  description.lfWeight = weight;
  description.lfQuality = ANTIALIASED_QUALITY;
  font.Reset(CreateFontIndirectW(&description));
  return font.Handle() != nullptr;
}
