#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/window/Window.h"

// One handler call as a handler saw it: its name and its arguments as raw bits.
struct HandlerCall {
  std::string handler;
  std::vector<uint64_t> args;
};

template <typename T>
uint64_t Bits(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else {
    return static_cast<uint64_t>(value);
  }
}

// Overrides every handler: each one notes its call, writes `outValue` through its
// out-pointer (when it has one) and answers `answer`. That is 0 (not handled) until the
// test sets it, so that creation goes through.
template <typename Base>
class Recording : public Base {
 public:
  std::vector<HandlerCall> calls;
  std::vector<LRESULT> outOnArrival;
  int answer = 0;
  LRESULT outValue = 0;

  bool OnInitDialog(LRESULT* out) override { return Out("OnInitDialog", out); }
  bool OnCreate(CREATESTRUCTA* create) override { return Note("OnCreate", create); }
  bool OnClose() override { return Note("OnClose"); }
  bool OnDestroy() override { return Note("OnDestroy"); }
  bool OnCommand(UINT a, UINT b, HWND c) override { return Note("OnCommand", a, b, c); }
  bool OnPaint() override { return Note("OnPaint"); }
  bool OnVScroll(UINT a, UINT b, HWND c) override { return Note("OnVScroll", a, b, c); }
  bool OnHScroll(UINT a, UINT b, HWND c) override { return Note("OnHScroll", a, b, c); }
  bool OnSize(UINT a, int b, int c) override { return Note("OnSize", a, b, c); }
  bool OnSizing(WPARAM a, RECT* b) override { return Note("OnSizing", a, b); }
  bool OnInitMenuPopup(HMENU a, UINT b, UINT c) override { return Note("OnInitMenuPopup", a, b, c); }
  bool OnDropFiles(HDROP a) override { return Note("OnDropFiles", a); }
  bool OnUserMessage(UINT a, WPARAM b, LPARAM c) override { return Note("OnUserMessage", a, b, c); }

 private:
  template <typename... Args>
  int Note(const char* handler, Args... args) {
    calls.push_back(HandlerCall{handler, {Bits(args)...}});
    return answer;
  }
  template <typename... Args>
  int Out(const char* handler, LRESULT* out, Args... args) {
    outOnArrival.push_back(*out);
    if (outValue) {
      *out = outValue;
    }
    return Note(handler, args...);
  }
};

// Keeps the not-handled flag and out-value that Dispatch hands to Finish, and answers
// without default processing, so any message can be dispatched safely.
template <typename Base>
class FinishSpy : public Base {
 public:
  struct Seen {
    int notHandled;
    LRESULT out;
    UINT message;
  };
  std::vector<Seen> finishes;

  LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM, LPARAM) override {
    finishes.push_back(Seen{notHandled, out, message});
    return 0;
  }
};

// Notes every message Dispatch is given, and the binding at that moment: hwnd and the
// window's long value at kBindingSlot (GWLP_USERDATA for windows, DWLP_USER for dialogs).
template <typename Base, int kBindingSlot>
class DispatchLog : public Recording<Base> {
 public:
  struct Seen {
    UINT message;
    HWND hwnd;
    LONG_PTR binding;
  };
  std::vector<Seen> seen;

  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override {
    const HWND bound = this->Hwnd();
    seen.push_back(Seen{message, bound, bound ? GetWindowLongPtrA(bound, kBindingSlot) : 0});
    return Base::Dispatch(message, wParam, lParam);
  }
};
using WindowLog = DispatchLog<Window, GWLP_USERDATA>;
