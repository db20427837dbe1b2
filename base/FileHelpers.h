#pragma once

#include <cstdint>

// 1 when a directory search finds an entry for the path (a folder counts too), else 0: the
// search of FileFinder::Exists, for callers that want no details of the entry.
bool FileExists(const char* path);
// Full size in bytes of the entry the search finds, 0 when there is none.
uint64_t FileSizeOf(const char* path);
