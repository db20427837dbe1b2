/*
 * Creates, measures and clears real files and folders on disk for tests. A ScratchFolder runs the
 * same recursive delete when it is constructed and when it is destroyed, so leftovers of an
 * interrupted run do not reach the next one. The free functions take full paths, such as those
 * PathOf builds, and tell of failure only through what they return.
 */
#include "SheetTestSupport.h"

#include <windows.h>
#include <winioctl.h>

#include <fstream>
#include <sstream>

namespace {

const int kPathSize = MAX_PATH;

// Works depth first, since RemoveDirectoryA takes only empty folders. When the folder does not
// exist, the search finds nothing and the last call simply fails.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      // Following ".." would climb out of the folder and delete its parent's contents.
      if (name == "." || name == "..")
        continue;
      const std::string full = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(search, &entry));
    // An open search keeps the folder in use, so it is closed before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const char* name) {
  char current[kPathSize] = "";
  GetCurrentDirectoryA(sizeof(current), current);
  path = std::string(current) + "\\" + name;
  RemoveTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  RemoveTree(path);
}

std::string ScratchFolder::PathOf(const std::string& entry) const {
  return path + "\\" + entry;
}

bool ScratchFolder::MakeFolder(const std::string& entry) const {
  const std::string full = PathOf(entry);
  CreateDirectoryA(full.c_str(), nullptr);
  // CreateDirectoryA also fails when the folder is already there, so the attributes decide the
  // answer; a plain file of that name gives false.
  const DWORD attributes = GetFileAttributesA(full.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFileOfSize(const std::string& path, uint64_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD returned = 0;
  // The result is not checked: where sparse files are not supported, the file still gets its size
  // but takes up the disk space.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  LARGE_INTEGER actual = {};
  const bool measured = GetFileSizeEx(file, &actual);
  CloseHandle(file);
  return sized && measured && static_cast<uint64_t>(actual.QuadPart) == size;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}
