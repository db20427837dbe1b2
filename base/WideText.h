#pragma once
#include <string>

// The program's texts (UTF-8, the process's ANSI code page) as UTF-16 and back, for the calls
// whose ANSI forms have fixed byte-sized fields: a name of 260 UTF-16 units can take 780 bytes.
std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);
