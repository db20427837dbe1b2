#pragma once
#include <vector>

// A path in the ANSI code page (UTF-8 through the manifest) as UTF-8, with its terminating
// zero: the libraries' file protocol takes UTF-8 on Windows. False with `utf8` unspecified when
// the path cannot be converted.
bool ToUtf8Path(const char* path, std::vector<char>& utf8);
