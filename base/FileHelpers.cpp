#include "base/FileHelpers.h"

#include <windows.h>

#include <string>

#include "base/FileFinder.h"
#include "base/WideText.h"

namespace {
const int kHighPartShift = 32;
}  // namespace

bool FileExists(const char* path) {
  FileFinder finder;
  return finder.Exists(path);
}

uint64_t FileSizeOf(const char* path) {
  FileFinder finder;
  if (!finder.Exists(path))
    return 0;
  // High part 1 and low part 5 give 4294967301.
  return (static_cast<uint64_t>(finder.Entry().nFileSizeHigh) << kHighPartShift) |
         finder.Entry().nFileSizeLow;
}

bool IdentifyFolder(const char* path, FolderIdentity& identity) {
  // Backup semantics open a folder; the link or junction on the way is followed.
  HANDLE folder = CreateFileW(WideFromUtf8(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool known = GetFileInformationByHandle(folder, &information) != 0;
  CloseHandle(folder);
  if (!known)
    return false;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

bool MakeFolders(const char* path) {
  const std::wstring wide = WideFromUtf8(path);
  // Each folder from the top down, past the drive ("C:\\"): the ones that exist stay as they are.
  for (size_t at = wide.find(L'\\', 3); at != std::wstring::npos; at = wide.find(L'\\', at + 1))
    CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(wide.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
