/*
 * Sends lines of text to an inherited standard handle or, failing that, to the parent's console.
 * Open must succeed before WriteLine writes anything; WriteLine then picks Unicode console output
 * or raw bytes by the kind of handle.
 */
#include "base/ConsoleStream.h"

#include <vector>

#include "base/TextSeparators.h"

namespace {

const char kConsoleOutput[] = "CONOUT$";

bool WriteAll(HANDLE handle, const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD written = 0;
    // A successful write of zero bytes also ends the loop, which would otherwise never finish.
    if (!WriteFile(handle, bytes, count, &written, nullptr) || written == 0)
      return false;
    bytes += written;
    count -= written;
  }
  return true;
}

bool WriteToConsole(HANDLE console, const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0)
    return false;
  // For "ab" the length is 3: CR goes to index 2, LF to index 3, and 4 characters are written.
  std::vector<wchar_t> wide(static_cast<size_t>(length) + 2);
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  // length counts the terminating NUL, which the line end replaces.
  wide[length - 1] = L'\r';
  wide[length] = L'\n';
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(length) + 1, &written, nullptr) !=
         0;
}

}  // namespace

ConsoleStream::~ConsoleStream() {
  if (owned_)
    CloseHandle(handle_);
}

bool ConsoleStream::Open(DWORD which) {
  if (handle_)
    return true;
  HANDLE inherited = GetStdHandle(which);
  if (inherited && inherited != INVALID_HANDLE_VALUE) {
    // An inherited handle leaves owned_ false, so the destructor does not close it.
    handle_ = inherited;
    return true;
  }
  // Fails harmlessly when the process is attached already (the other stream attached it).
  AttachConsole(ATTACH_PARENT_PROCESS);
  HANDLE console = CreateFileA(kConsoleOutput, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE)
    return false;
  handle_ = console;
  owned_ = true;
  return true;
}

bool ConsoleStream::WriteLine(const char* text) const {
  if (!handle_)
    return false;
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, which selects the byte path.
  if (GetConsoleMode(handle_, &mode))
    return WriteToConsole(handle_, text);
  return WriteAll(handle_, text, static_cast<DWORD>(lstrlenA(text))) &&
         WriteAll(handle_, kLineBreak, sizeof(kLineBreak) - 1);
}
