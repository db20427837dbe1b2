#pragma once

// What follows the program's own name (quoted or not) and the blanks after it in a full
// command line such as GetCommandLineA gives. Never null.
const char* ArgumentsOf(const char* commandLine);
