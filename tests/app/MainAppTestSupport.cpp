/*
 * Supports window tests with expected Japanese texts, a builder for drop handles, a message pump
 * and a check of warning boxes. MakeDrop packs paths into the memory layout Windows uses for a
 * file drop, PumpMessages lets pending work run until the queue has been quiet long enough, and
 * ExpectStandardWarning compares a recorded box with a plain warning.
 */
#include "tests/app/MainAppTestSupport.h"

// DROPFILES
#include <shlobj.h>

#include <cstring>

#include "gtest/gtest.h"

const char kMovieFileLabel[] = "動画ﾌｧｲﾙ名";
const char kMovieFolderLabel[] = "動画ﾌｫﾙﾀﾞ名";
const char kImageNameMissing[] = "画像ﾌｧｲﾙ名を指定してください";
const char kDropFolderPlease[] = "ﾌｫﾙﾀﾞをD&Dしてください";
const char kDropFilePlease[] = "ﾌｧｲﾙをD&Dしてください";
const char kForbiddenCharsText[] = "\\ / : , ; * ? \" < > |\nはファイル名に使用できません";
const char kForbiddenCharsCaption[] = "ファイル名エラー";

namespace {

constexpr int kPollMs = 10;

}  // namespace

HDROP MakeDrop(const std::vector<std::string>& paths) {
  // One byte for the NUL that ends the list, then each path with its own: a.avi and b.avi need 1 +
  // 6 + 6 = 13.
  size_t bytes = 1;
  for (const std::string& path : paths)
    bytes += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
  if (!memory)
    return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* names = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
  for (const std::string& path : paths) {
    std::memcpy(names, path.c_str(), path.size() + 1);
    names += path.size() + 1;
  }
  // GHND zeroed the rest, the final NUL included.
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

void PumpMessages(HWND dialog, int quietMs) {
  // Milliseconds slept since the last message; each message sets it back to 0, so a steady stream
  // keeps the pump running past quietMs.
  int quiet = 0;
  while (quiet < quietMs) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      quiet = 0;
      if (message.message == WM_QUIT) {
        // Not ours to swallow: the caller looks for it.
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      Sleep(kPollMs);
      quiet += kPollMs;
    }
  }
}

void ExpectStandardWarning(const MessageBoxSeen& box, const std::string& text) {
  static const std::string defaultCaption = DefaultMessageBoxCaption();
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(defaultCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  // Guards the index below, which would be out of bounds on an empty vector.
  ASSERT_FALSE(box.probesEnabled.empty());
  EXPECT_FALSE(box.probesEnabled[0]) << "MB_TASKMODAL disables the thread's windows";
}
