#pragma once
#include <vector>

// A code-page-932 path as UTF-8, with its terminating zero: the libraries' file protocol takes
// UTF-8 on Windows. False with `utf8` unspecified when the path cannot be converted.
bool ToUtf8Path(const char* path, std::vector<char>& utf8);
