#pragma once
#include <windows.h>

// A small 32-bit bitmap for the holders to own and select; the caller owns it.
HBITMAP MakeBitmap();
