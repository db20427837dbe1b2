#pragma once

#include <cstdint>

// True when a directory search finds an entry for the path (a folder counts too): the
// search of FileFinder::Exists, for callers that want no details of the entry.
bool FileExists(const char* path);
// Full size in bytes of the entry the search finds, 0 when there is none.
uint64_t FileSizeOf(const char* path);
