#include "PreviewTestSupport.h"

#include "app/PreviewWindow.h"
#include "gtest/gtest.h"

const char kNoFiles[] = "ﾌｧｲﾙが一つもありません";
const char kNoMovies[] = "動画ﾌｧｲﾙが一つもありません";
const char kStopText[] = "中止(&S)";
const char kStopAllText[] = "全て中止(&A)";
const char kCloseText[] = "閉じる(&C)";

void EnsurePreviewClass() {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExA(GetModuleHandleA(nullptr), kPreviewClassName, &existing))
    return;
  ASSERT_NE(0, PreviewWindow::RegisterPreviewClass());
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs)
      return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpMessages();
  }
  return true;
}

int CommandState(HMENU menu, UINT command) {
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1))
    return -1;
  return static_cast<int>(state & (MF_GRAYED | MF_DISABLED));
}

bool IsGrayed(HMENU menu, UINT command) {
  return CommandState(menu, command) == MF_GRAYED;
}

void ExpectWarningBox(const MessageBoxSeen& box, const char* text) {
  EXPECT_EQ(text, box.text);
  static const std::string defaultCaption = DefaultMessageBoxCaption();
  EXPECT_EQ(defaultCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  for (size_t i = 0; i < box.probesEnabled.size(); ++i)
    EXPECT_FALSE(box.probesEnabled[i]) << "probe " << i << " stayed enabled: not task-modal";
}
