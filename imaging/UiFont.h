#pragma once
#include <windows.h>

// The message font, as message boxes show text: the UI font of the user's language.
bool MessageFont(LOGFONTA& font);
