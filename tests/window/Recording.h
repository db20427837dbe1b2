/*
 * Captures both ends of message dispatch for tests: Recording notes which handler a message became
 * and with what arguments, FinishSpy notes the result that Dispatch passes on afterwards. Both
 * derive from a template parameter, so they can sit on Window or on a class built on it. In
 * Recording the handlers run through Note, or through Out when they have an out-pointer, and Out
 * ends in Note, so calls holds the calls in order of arrival. The lists only grow, and a test
 * clears them between messages.
 */
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/window/Window.h"

// One handler call as a handler saw it: its name and its arguments as raw bits.
struct HandlerCall {
  // A std::string, so that a comparison with a literal looks at the text and not at two addresses.
  std::string handler;
  std::vector<uint64_t> args;
};

// Brings handler parameters of different types to one width so they fit in one list. Unsigned
// types are filled up with zeros, so a UINT of 0xEF01 stays 0xEF01; a negative LPARAM keeps its
// sign bits and becomes a very large number.
template <typename T>
uint64_t Bits(T value) {
  // Decided at compile time, because the static_cast in the other branch would not compile for a
  // pointer such as HWND or RECT*.
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else {
    return static_cast<uint64_t>(value);
  }
}

// Overrides every handler of the table: each one notes its call, writes `outValue`
// through its out-pointer (when it has one) and answers `answer`. That is 0 (not
// handled) until the test sets it, so that creation goes through.
template <typename Base>
class Recording : public Base {
 public:
  std::vector<HandlerCall> calls;
  // The out-value as the handler found it, one entry for each call that has an out-pointer. It
  // shows whether the caller cleared the value first.
  std::vector<LRESULT> outOnArrival;
  // One answer for the whole table. It also replaces the base class's own answers, so with 0 even
  // WM_DESTROY counts as not handled here.
  int answer = 0;
  // 0 means that nothing is written, which lets a test play a handler that claims a message and
  // leaves its out-value alone.
  LRESULT outValue = 0;

  // The parameter types come from the base class, and override makes the compiler reject a handler
  // whose signature has drifted from it. The names passed as text must match the handler names in
  // the test table.
  int OnInitDialog(LRESULT* out) override { return Out("OnInitDialog", out); }
  int OnNcCreate(CREATESTRUCTA* create) override { return Note("OnNcCreate", create); }
  int OnCreate(CREATESTRUCTA* create) override { return Note("OnCreate", create); }
  int OnClose() override { return Note("OnClose"); }
  int OnNcDestroy() override { return Note("OnNcDestroy"); }
  int OnDestroy() override { return Note("OnDestroy"); }
  int OnEndSession(WPARAM a) override { return Note("OnEndSession", a); }
  int OnInitMenu(HMENU a) override { return Note("OnInitMenu", a); }
  int OnInitMenuPopup(HMENU a, UINT b, UINT c) override { return Note("OnInitMenuPopup", a, b, c); }
  int OnMenuSelect(UINT a, UINT b, HMENU c) override { return Note("OnMenuSelect", a, b, c); }
  int OnContextMenu(HWND a, UINT b, UINT c) override { return Note("OnContextMenu", a, b, c); }
  int OnSysChar(WPARAM a, LPARAM b) override { return Note("OnSysChar", a, b); }
  int OnSysKeyUp(WPARAM a, LPARAM b) override { return Note("OnSysKeyUp", a, b); }
  int OnSysKeyDown(WPARAM a, LPARAM b) override { return Note("OnSysKeyDown", a, b); }
  int OnSysCommand(WPARAM a, UINT b, UINT c) override { return Note("OnSysCommand", a, b, c); }
  int OnWindowPosChanging(WINDOWPOS* a) override { return Note("OnWindowPosChanging", a); }
  int OnWindowPosChanged(WINDOWPOS* a) override { return Note("OnWindowPosChanged", a); }
  int OnDropFiles(HDROP a) override { return Note("OnDropFiles", a); }
  int OnTimer(WPARAM a) override { return Note("OnTimer", a); }
  int OnCommand(UINT a, UINT b, HWND c) override { return Note("OnCommand", a, b, c); }
  int OnNcActivate(WPARAM a) override { return Note("OnNcActivate", a); }
  int OnActivate(UINT a, HWND b, UINT c) override { return Note("OnActivate", a, b, c); }
  int OnActivateApp(WPARAM a, LPARAM b) override { return Note("OnActivateApp", a, b); }
  int OnChildActivate() override { return Note("OnChildActivate"); }
  int OnEnable(WPARAM a) override { return Note("OnEnable", a); }
  int OnEnterIdle(WPARAM a, LPARAM b) override { return Note("OnEnterIdle", a, b); }
  int OnKillFocus(HWND a) override { return Note("OnKillFocus", a); }
  int OnSetFocus(HWND a) override { return Note("OnSetFocus", a); }
  int OnShowWindow(WPARAM a, LPARAM b) override { return Note("OnShowWindow", a, b); }
  // The out-pointer is handed over separately from a, b and c, so it does not show up among the
  // noted arguments.
  int OnMouseActivate(HWND a, UINT b, UINT c, LRESULT* out) override {
    return Out("OnMouseActivate", out, a, b, c);
  }
  int OnNcMouseMove(WPARAM a, UINT b, UINT c) override { return Note("OnNcMouseMove", a, b, c); }
  int OnNcMButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcMButtonDblClk", a, b, c);
  }
  int OnNcMButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnNcMButtonUp", a, b, c); }
  int OnNcMButtonDown(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcMButtonDown", a, b, c);
  }
  int OnNcLButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcLButtonDblClk", a, b, c);
  }
  int OnNcLButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnNcLButtonUp", a, b, c); }
  int OnNcLButtonDown(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcLButtonDown", a, b, c);
  }
  int OnNcRButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcRButtonDblClk", a, b, c);
  }
  int OnNcRButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnNcRButtonUp", a, b, c); }
  int OnNcRButtonDown(WPARAM a, UINT b, UINT c) override {
    return Note("OnNcRButtonDown", a, b, c);
  }
  int OnMouseMove(WPARAM a, UINT b, UINT c) override { return Note("OnMouseMove", a, b, c); }
  int OnMButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnMButtonDblClk", a, b, c);
  }
  int OnMButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnMButtonUp", a, b, c); }
  int OnMButtonDown(WPARAM a, UINT b, UINT c) override { return Note("OnMButtonDown", a, b, c); }
  int OnLButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnLButtonDblClk", a, b, c);
  }
  int OnLButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnLButtonUp", a, b, c); }
  int OnLButtonDown(WPARAM a, UINT b, UINT c) override { return Note("OnLButtonDown", a, b, c); }
  int OnRButtonDblClk(WPARAM a, UINT b, UINT c) override {
    return Note("OnRButtonDblClk", a, b, c);
  }
  int OnRButtonUp(WPARAM a, UINT b, UINT c) override { return Note("OnRButtonUp", a, b, c); }
  int OnRButtonDown(WPARAM a, UINT b, UINT c) override { return Note("OnRButtonDown", a, b, c); }
  int OnSetCursor(HWND a, UINT b, UINT c) override { return Note("OnSetCursor", a, b, c); }
  int OnMouseWheel(UINT a, UINT b, UINT c, UINT d) override {
    return Note("OnMouseWheel", a, b, c, d);
  }
  int OnCaptureChanged(HWND a) override { return Note("OnCaptureChanged", a); }
  int OnNcHitTest(UINT a, UINT b, LRESULT* out) override { return Out("OnNcHitTest", out, a, b); }
  int OnKeyUp(WPARAM a, LPARAM b) override { return Note("OnKeyUp", a, b); }
  int OnKeyDown(WPARAM a, LPARAM b) override { return Note("OnKeyDown", a, b); }
  int OnChar(WPARAM a, LPARAM b) override { return Note("OnChar", a, b); }
  int OnNcPaint() override { return Note("OnNcPaint"); }
  int OnPaint() override { return Note("OnPaint"); }
  int OnEraseBkgnd(HDC a, LRESULT* out) override { return Out("OnEraseBkgnd", out, a); }
  int OnDrawItem(DRAWITEMSTRUCT* a) override { return Note("OnDrawItem", a); }
  int OnVScroll(UINT a, UINT b, HWND c) override { return Note("OnVScroll", a, b, c); }
  int OnHScroll(UINT a, UINT b, HWND c) override { return Note("OnHScroll", a, b, c); }
  int OnSize(WPARAM a, UINT b, UINT c) override { return Note("OnSize", a, b, c); }
  int OnSizing(WPARAM a, RECT* b) override { return Note("OnSizing", a, b); }
  int OnMove(UINT a, UINT b) override { return Note("OnMove", a, b); }
  int OnMoving(WPARAM a, RECT* b) override { return Note("OnMoving", a, b); }
  int OnNotify(WPARAM a, NMHDR* b, LRESULT* out) override { return Out("OnNotify", out, a, b); }
  int OnParentNotify(UINT a, UINT b, LPARAM c) override { return Note("OnParentNotify", a, b, c); }
  int OnUserMessage(UINT a, WPARAM b, LPARAM c) override { return Note("OnUserMessage", a, b, c); }

 private:
  template <typename... Args>
  int Note(const char* handler, Args... args) {
    // The pack is expanded inside braces, which keeps the parameter order; a handler without
    // parameters gives an empty list.
    calls.push_back(HandlerCall{handler, {Bits(args)...}});
    return answer;
  }
  template <typename... Args>
  int Out(const char* handler, LRESULT* out, Args... args) {
    // Read before the write below, which would hide what the caller passed in. The pointer must
    // not be null.
    outOnArrival.push_back(*out);
    if (outValue) {
      *out = outValue;
    }
    // Noted whatever the answer is, so an out-value can be written even by a handler that then
    // reports not handled.
    return Note(handler, args...);
  }
};

// Keeps the not-handled flag and out-value that Dispatch hands to Finish, and answers
// without default processing, so any message can be dispatched safely.
template <typename Base>
class FinishSpy : public Base {
 public:
  // What one message ended with. notHandled is the opposite of a handler's answer: nonzero asks
  // for default processing.
  struct Seen {
    int notHandled;
    LRESULT out;
    UINT message;
  };
  std::vector<Seen> finishes;

  // Stands in for the step that would use the window handle, so the object needs no window. The
  // two message parameters are not kept.
  LRESULT Finish(int notHandled, LRESULT out, UINT message, WPARAM, LPARAM) override {
    finishes.push_back(Seen{notHandled, out, message});
    // A fixed result: callers of Dispatch learn nothing from it and look at finishes instead.
    return 0;
  }
};
