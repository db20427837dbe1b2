/*
 * Test helpers that drive dialogs from inside the thread that owns them. They build a drop handle
 * from a list of paths, run the message loop until the thread falls quiet, and compare a recorded
 * message box with the standard warning. The label and message constants hold the raw code page
 * 932 bytes as escapes, so their value does not depend on how this source is encoded.
 */
#include "tests/mainapp/MainAppTestSupport.h"

// DROPFILES
#include <shlobj.h>

#include <cstring>

#include "gtest/gtest.h"

// "動画ﾌｧｲﾙ名"
const char kMovieFileLabel[] = "\x93\xAE\x89\xE6\xCC\xA7\xB2\xD9\x96\xBC";
// "動画ﾌｫﾙﾀﾞ名"
const char kMovieFolderLabel[] = "\x93\xAE\x89\xE6\xCC\xAB\xD9\xC0\xDE\x96\xBC";
// "画像ﾌｧｲﾙ名を指定してください"
const char kImageNameMissing[] =
    "\x89\xE6\x91\x9C\xCC\xA7\xB2\xD9\x96\xBC\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82"
    "\xBE\x82\xB3\x82\xA2";
// "ﾌｫﾙﾀﾞをD&Dしてください"
const char kDropFolderPlease[] =
    "\xCC\xAB\xD9\xC0\xDE\x82\xF0"
    "D&D\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "ﾌｧｲﾙをD&Dしてください"
const char kDropFilePlease[] =
    "\xCC\xA7\xB2\xD9\x82\xF0"
    "D&D\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "\ / : , ; * ? " < > |" LF "はファイル名に使用できません"
const char kForbiddenCharsText[] =
    "\\ / : , ; * ? \" < > |\n"
    "\x82\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC9\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82"
    "\xDC\x82\xB9\x82\xF1";
// "ファイル名エラー"
const char kForbiddenCharsCaption[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x83\x47\x83\x89\x81\x5B";

namespace {

constexpr int kPollMs = 10;

}  // namespace

HDROP MakeDrop(const std::vector<std::string>& paths) {
  // Starts at 1 for the NUL that closes the whole list: "a" and "bc" need 1 + 2 + 3 = 6 bytes.
  size_t bytes = 1;
  for (const std::string& path : paths)
    bytes += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
  if (!memory)
    return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // The names begin right behind the header, and fWide FALSE marks them as single-byte text.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* names = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
  for (const std::string& path : paths) {
    std::memcpy(names, path.c_str(), path.size() + 1);
    names += path.size() + 1;
  }
  // GHND zeroed the rest, the final NUL included.
  GlobalUnlock(memory);
  // The block is still allocated on return, so whoever ends up with the drop has to free it.
  return static_cast<HDROP>(memory);
}

// Returns after quietMs of unbroken silence, counted in sleeps of kPollMs: 30 takes three empty
// polls in a row, and one message starts the count again. With 0 nothing is pumped.
void PumpMessages(HWND dialog, int quietMs) {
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
      // An earlier message may have destroyed the dialog, so the handle is tested before each use.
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
  // Stops here when no window was probed, because the next check reads entry 0.
  ASSERT_FALSE(box.probesEnabled.empty());
  EXPECT_FALSE(box.probesEnabled[0]) << "MB_TASKMODAL disables the thread's windows";
}
