/*
 * Creates the 4 x 4 test bitmap, its pixels left undefined.
 */
#include "GdiTestSupport.h"

HBITMAP MakeBitmap() {
  return CreateBitmap(4, 4, 1, 32, nullptr);
}
