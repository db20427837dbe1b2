/*
 * Ties a folder on disk to the life of an object: the constructor empties and makes it, the
 * destructor removes it. The other methods turn an entry name into a full path with PathOf and
 * pass it to the TestFiles helpers or to Win32.
 */
#include "TestFolder.h"

#include <windows.h>

#include "TestFiles.h"

namespace {
const char kSmallFileBytes[] = "x";
}  // namespace

TestFolder::TestFolder(const char* name, const char* base) {
  path = (base ? std::string(base) : WorkingFolder()) + "\\" + name;
  // Clears what an earlier run may have left under this name.
  RemoveTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
}

TestFolder::~TestFolder() {
  RemoveTree(path);
}

std::string TestFolder::PathOf(const std::string& entry) const {
  return path + "\\" + entry;
}

bool TestFolder::WriteFile(const std::string& entry, const std::string& bytes) const {
  return WriteWholeFile(PathOf(entry), bytes);
}

bool TestFolder::MakeFile(const std::string& entry) const {
  return WriteFile(entry, kSmallFileBytes);
}

std::string TestFolder::ReadFile(const std::string& entry) const {
  return ReadWholeFile(PathOf(entry), kMissingFile);
}

bool TestFolder::MakeFolder(const std::string& entry) const {
  return CreateDirectoryA(PathOf(entry).c_str(), nullptr) != 0;
}

bool TestFolder::Exists(const std::string& entry) const {
  return GetFileAttributesA(PathOf(entry).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool TestFolder::CopyIn(const std::string& source, const std::string& entry) const {
  // FALSE lets the copy replace an existing file.
  return CopyFileA(source.c_str(), PathOf(entry).c_str(), FALSE) != 0;
}

std::vector<std::string> TestFolder::FileNames() const {
  return FilesIn(path);
}
