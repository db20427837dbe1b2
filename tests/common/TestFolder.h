#pragma once

#include <string>
#include <vector>

// A folder of its own under `base` (the working folder when null), made empty at the start and
// removed with everything in it at the end.
class TestFolder {
 public:
  explicit TestFolder(const char* name, const char* base = nullptr);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Full path of an entry inside the folder.
  std::string PathOf(const std::string& entry) const;
  // Writes a file with exactly the given bytes; true on success.
  bool WriteFile(const std::string& entry, const std::string& bytes) const;
  // A small file, for tests that care only that it is there.
  bool MakeFile(const std::string& entry) const;
  // The whole file, or kMissingFile.
  std::string ReadFile(const std::string& entry) const;
  // A subfolder; true when this call made it.
  bool MakeFolder(const std::string& entry) const;
  bool Exists(const std::string& entry) const;
  bool CopyIn(const std::string& source, const std::string& entry) const;
  // Names of the files directly in the folder, in directory order.
  std::vector<std::string> FileNames() const;

  std::string path;
};
