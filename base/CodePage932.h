#pragma once
#include <string>

// The settings file keeps code page 932, the code page every earlier version wrote it in,
// while the program's texts are UTF-8.

// `length` bytes of code page 932 as UTF-8.
std::string Utf8FromCodePage932(const char* bytes, int length);
// `text` (UTF-8) in code page 932, with "?" for whatever has no character of its own there
// (no best fit: "é" does not become "e"). True when that loses nothing.
bool CodePage932FromUtf8(const char* text, std::string& bytes);
