#pragma once
#include <windows.h>

class TextBuffer;

// The open-file dialog. filter: pairs of NUL-terminated texts ending with an empty text.
// With fullPath set the buffer receives the full path, otherwise only the file name; its
// current text is the initial file name. allowNew drops the must-exist check.
// True if the user chose a file; false leaves the buffer not meaningful.
bool ChooseOpenFile(HWND owner,
                    const char* filter,
                    const char* defaultExtension,
                    const char* initialFolder,
                    int fullPath,
                    int allowNew,
                    TextBuffer& buffer);

// The folder browser (file-system folders only). With trimDriveRoot set a drive root
// comes back without its backslash (C:\ -> C:). True if the user chose a folder.
bool ChooseFolder(HWND owner, const char* title, TextBuffer& buffer, int trimDriveRoot);

// C:\ -> C:; any other text is left as it is.
void TrimDriveRoot(TextBuffer& path);
