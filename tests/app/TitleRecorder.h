#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Records every title given to a preview window of this thread after its creation, in order,
// while it lives: the titles the user sees change, one after the other.
class TitleRecorder {
 public:
  TitleRecorder();
  ~TitleRecorder();
  TitleRecorder(const TitleRecorder&) = delete;
  TitleRecorder& operator=(const TitleRecorder&) = delete;

  const std::vector<std::string>& Titles() const { return titles_; }

 private:
  static LRESULT CALLBACK SeeMessage(int code, WPARAM wParam, LPARAM lParam);

  HHOOK hook_ = nullptr;
  std::vector<std::string> titles_;
};
