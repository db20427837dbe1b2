#pragma once

#include <cstdint>
#include <tuple>

// True when a directory search finds an entry for the path (a folder counts too): the
// search of FileFinder::Exists, for callers that want no details of the entry.
bool FileExists(const char* path);
// Full size in bytes of the entry the search finds, 0 when there is none.
uint64_t FileSizeOf(const char* path);

// What tells one folder from another however it is reached (a junction, a link): its volume and
// its index on it.
struct FolderIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  bool operator<(const FolderIdentity& other) const {
    return std::tie(volume, index) < std::tie(other.volume, other.index);
  }
};
// False when the folder cannot be opened to ask.
bool IdentifyFolder(const char* path, FolderIdentity& identity);
// Makes the folder `path` and every folder above it that is missing; true when it exists then.
bool MakeFolders(const char* path);
