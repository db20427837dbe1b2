/*
 * Gives the tests whole-file reads and writes, listing, deletion and the folders they run in,
 * through the Win32 ANSI calls. Failure comes back as a value, such as false, an empty result or
 * the caller's own text, except from RemoveTree, which reports nothing. Each handle is closed by
 * the function that opened it. The test program's folder is its executable's path without the last
 * part, and the build's folder is that with one more part cut off.
 */
#include "TestFiles.h"

#include <windows.h>
#include <winioctl.h>

#include <cstdlib>

const char kMissingFile[] = "<missing>";

namespace {

constexpr DWORD kChunkSize = 4096;
const char kMoviesVariable[] = "PINDAREL_TEST_MOVIES";

}  // namespace

std::string ReadWholeFile(const std::string& path, const std::string& whenMissing) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return whenMissing;
  std::string bytes;
  char chunk[kChunkSize];
  DWORD got = 0;
  // At the end of a file ReadFile succeeds with a count of 0, so the count ends the loop: 5000
  // bytes arrive as 4096, then 904, then 0.
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool MakeFileOfSize(const std::string& path, uint64_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD returned = 0;
  // The result is ignored because the size is set below either way; without sparse support the
  // file just takes real disk space. With no OVERLAPPED given, the call needs `returned`.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile puts the end at the file pointer, so the pointer has to move first.
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  LARGE_INTEGER actual = {};
  const bool measured = GetFileSizeEx(file, &actual);
  CloseHandle(file);
  return sized && measured && static_cast<uint64_t>(actual.QuadPart) == size;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    // This also drops "." and "..", which are listed as directories.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      // Following these two would recurse into the same folder again and into its parent.
      if (name == "." || name == "..")
        continue;
      const std::string full = folder + "\\" + name;
      // Windows refuses to delete read-only entries, so the attribute goes first. The directory
      // test below uses the attributes read by the search, which this call leaves as they were.
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(search, &entry));
    // The search must be closed before RemoveDirectoryA, since its open handle would keep the
    // folder in place.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

std::string WorkingFolder() {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof(folder), folder);
  return folder;
}

std::string TestProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = path;
  const size_t separator = folder.rfind('\\');
  return separator == std::string::npos ? folder : folder.substr(0, separator);
}

std::string TestMovieFolder() {
  const char* folder = std::getenv(kMoviesVariable);
  return folder ? folder : "";
}

std::string TestMovie(const char* name) {
  const char* folder = std::getenv(kMoviesVariable);
  return folder ? std::string(folder) + "\\" + name : std::string();
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string BuiltProgramFolder() {
  const std::string folder = TestProgramFolder();
  // "C:\out\tests" gives "C:\out"; without a backslash, rfind gives npos and the whole text stays.
  return folder.substr(0, folder.rfind('\\'));
}
