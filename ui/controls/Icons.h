#pragma once

#include <windows.h>

// Icon resource of the executable at size x size pixels; null when it is missing.
HICON LoadIconImage(int resourceNumber, int size);
