#include "imaging/UiFont.h"

bool MessageFont(LOGFONTA& font) {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
    return false;
  font = metrics.lfMessageFont;
  return true;
}
