#pragma once

// Windows paths take the backslash; text files and consoles that Windows programs read, CR LF.
constexpr char kPathSeparator[] = "\\";
constexpr char kLineBreak[] = "\r\n";
