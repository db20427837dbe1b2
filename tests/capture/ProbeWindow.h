#pragma once
#include <windows.h>

#include <functional>
#include <iosfwd>
#include <vector>

// One message the capture worker posted (see capture/WorkerMessages.h).
struct PostedMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
bool operator==(const PostedMessage& a, const PostedMessage& b);
// Names the message in a failed comparison.
void PrintTo(const PostedMessage& posted, std::ostream* out);

// A visible top-level window of this thread in the preview window's place: the worker posts its
// progress to it and it owns the overwrite question. Every worker message that reaches it is
// recorded in `posted`, in order, and handed to `onPosted` as it arrives.
class TestPreviewWindow {
 public:
  TestPreviewWindow();
  ~TestPreviewWindow();
  TestPreviewWindow(const TestPreviewWindow&) = delete;
  TestPreviewWindow& operator=(const TestPreviewWindow&) = delete;

  // Null when the window could not be made.
  HWND hwnd = nullptr;
  std::vector<PostedMessage> posted;
  std::function<void(const PostedMessage&)> onPosted;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
