#include "ui/controls/CommonDialogs.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/PathLimits.h"
#include "base/TextBuffer.h"
#include "base/WideText.h"

namespace {
// "C:\" is the only form of a three-byte folder path.
const int kDriveRootLength = 3;
const int kDriveRootSeparator = 2;
}  // namespace

bool ChooseOpenFile(HWND owner,
                   const char* filter,
                   const char* defaultExtension,
                   const char* initialFolder,
                   int fullPath,
                   int allowNew,
                   TextBuffer& buffer) {
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrInitialDir = initialFolder;
  ofn.lpstrDefExt = defaultExtension;

  // The dialog always needs a full-path buffer; without the flag it gets a private one.
  TextBuffer privatePath(kPathCapacity);
  if (fullPath) {
    ofn.lpstrFile = buffer.Chars();
    ofn.nMaxFile = static_cast<DWORD>(buffer.Size());
  } else {
    privatePath.Assign(buffer.Chars());
    ofn.lpstrFile = privatePath.Chars();
    ofn.nMaxFile = static_cast<DWORD>(privatePath.Size());
    ofn.lpstrFileTitle = buffer.Chars();
    ofn.nMaxFileTitle = static_cast<DWORD>(buffer.Size());
  }
  ofn.Flags = allowNew ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  return GetOpenFileNameA(&ofn) != 0;
}

bool ChooseFolder(HWND owner, const char* title, TextBuffer& buffer, int trimDriveRoot) {
  // The folder browser needs an apartment on this thread; leave the thread as it was.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  bool result = false;
  if (chosen) {
    // The ANSI form writes at most MAX_PATH bytes, too few for a long path in UTF-8.
    wchar_t path[MAX_PATH] = {};
    result = SHGetPathFromIDListW(chosen, path) != 0;
    if (result)
      buffer.Assign(Utf8FromWide(path).c_str());
    CoTaskMemFree(chosen);
    if (result && trimDriveRoot)
      TrimDriveRoot(buffer);
  }

  if (SUCCEEDED(com))
    CoUninitialize();
  return result;
}

void TrimDriveRoot(TextBuffer& path) {
  if (path.Length() == kDriveRootLength)
    path.SetChar(kDriveRootSeparator, '\0');
}
