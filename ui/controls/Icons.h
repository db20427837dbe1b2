#pragma once

#include <windows.h>

// Icon resource of the executable at size x size pixels; null when it is missing. The icon is
// shared: the system owns it and it must not be destroyed. Sharing is meant for the standard
// sizes, 16 and 32, the only ones the program asks for.
HICON LoadIconImage(int resourceNumber, int size);
