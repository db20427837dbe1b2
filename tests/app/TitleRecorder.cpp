#include "TitleRecorder.h"

#include <cstring>

#include "app/PreviewWindow.h"

namespace {
// The recorder whose hook is in place; one at a time.
TitleRecorder* active = nullptr;
}  // namespace

TitleRecorder::TitleRecorder() {
  active = this;
  // A hook of this thread alone: it sees SetWindowText's WM_SETTEXT before the window does.
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, SeeMessage, nullptr, GetCurrentThreadId());
}

TitleRecorder::~TitleRecorder() {
  if (hook_)
    UnhookWindowsHookEx(hook_);
  active = nullptr;
}

LRESULT CALLBACK TitleRecorder::SeeMessage(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && active && sent->message == WM_SETTEXT && sent->lParam) {
    char className[64] = "";
    GetClassNameA(sent->hwnd, className, sizeof(className));
    if (std::strcmp(className, kPreviewClassName) == 0)
      active->titles_.push_back(reinterpret_cast<const char*>(sent->lParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
