#pragma once

#include <cstdint>
#include <string>

// A folder of its own in the working folder, removed with everything in it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Full path of an entry inside the folder.
  std::string PathOf(const std::string& entry) const;
  // A subfolder; true when it exists afterwards.
  bool MakeFolder(const std::string& entry) const;

  std::string path;
};

// Makes a file of exactly `size` bytes; sparse, so large sizes take no disk. True on success.
bool MakeFileOfSize(const std::string& path, uint64_t size);
// The whole file, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
