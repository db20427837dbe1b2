/*
 * Checks how window messages travel from the window procedure through Dispatch to a handler and on
 * to Finish, and how an object is tied to its window. The Dispatch tests use recording objects to
 * compare the handler reached, its arguments and the answer sent back. The Binding tests follow
 * the object pointer in the window's user data from WM_NCCREATE to WM_NCDESTROY, through failed
 * creation, reuse and an object that goes first. Most tests send real messages; a few call
 * Dispatch or Finish directly to see the step between them.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Recording.h"
#include "WindowTestSupport.h"
#include "gtest/gtest.h"
#include "ui/window/Window.h"

namespace {

// Parameters with bits in every half, and above bit 31, so a wrong split shows.
const WPARAM kW = 0x0000777712345678ull;
const LPARAM kL = 0x00006666ABCDEF01ll;
// In kW the low word is 0x5678 and the next one 0x1234; the 0x7777 above them must be dropped.
// Both words of kL have their top bit set, so a handler argument taken as a signed 16-bit value
// would be recorded with a run of leading F digits and fail the comparison.
const uint64_t kWLow = 0x5678, kWHigh = 0x1234, kLLow = 0xEF01, kLHigh = 0xABCD;
// WM_SIZE's kind is the low 32 bits of wParam.
const uint64_t kWLow32 = 0x12345678;

// Sent to a window after WM_NCDESTROY, as a late message.
const UINT kLateMessage = WM_USER + 9;

// These have static storage, so they are zeroed and stay alive while the rows pass their addresses
// as message parameters.
CREATESTRUCTA gCreate;
RECT gRect;

LPARAM Address(const void* p) {
  return reinterpret_cast<LPARAM>(p);
}

// One message to send and the call it must cause. The arguments are in the raw form that Bits
// gives; the list is empty for handlers that take none and for OnInitDialog, whose out-pointer is
// not recorded.
struct HandlerRow {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* handler;
  std::vector<uint64_t> args;
};

// Every message that has a handler, with the handler it must reach and the arguments
// that handler must see.
std::vector<HandlerRow> HandlerRows() {
  // Some handlers appear in more than one row: OnUserMessage is tried at both ends of its range,
  // 0x400 and 0x7FFF, and OnVScroll and OnSize once more with large halves.
  const uint64_t w = kW, l = static_cast<uint64_t>(kL);
  const uint64_t create = Address(&gCreate), rect = Address(&gRect);
  return {
      {WM_INITDIALOG, kW, kL, "OnInitDialog", {}},
      {WM_CREATE, kW, Address(&gCreate), "OnCreate", {create}},
      {WM_CLOSE, kW, kL, "OnClose", {}},
      {WM_DESTROY, kW, kL, "OnDestroy", {}},
      {WM_COMMAND, kW, kL, "OnCommand", {kWLow, kWHigh, l}},
      {WM_PAINT, kW, kL, "OnPaint", {}},
      {WM_VSCROLL, kW, kL, "OnVScroll", {kWLow, kWHigh, l}},
      {WM_HSCROLL, kW, kL, "OnHScroll", {kWLow, kWHigh, l}},
      {WM_SIZE, kW, kL, "OnSize", {kWLow32, kLLow, kLHigh}},
      {WM_SIZING, kW, Address(&gRect), "OnSizing", {w, rect}},
      {WM_INITMENUPOPUP, kW, kL, "OnInitMenuPopup", {w, kLLow, kLHigh}},
      {WM_DROPFILES, kW, kL, "OnDropFiles", {w}},
      {WM_USER, kW, kL, "OnUserMessage", {WM_USER, w, l}},
      {0x401, kW, kL, "OnUserMessage", {0x401, w, l}},
      {0x7FFF, kW, kL, "OnUserMessage", {0x7FFF, w, l}},
      // Halves past 32767 stay positive: a thumb position, a client size.
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0, "OnVScroll", {SB_THUMBTRACK, 40000, 0}},
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(65535, 32768), "OnSize", {SIZE_MAXIMIZED, 65535, 32768}},
  };
}

// A real window of the test class bound to `object`; destroyed at the end of the scope.
class ScopedWindow {
 public:
  // The result of Create is kept apart from the handle so that a test can assert on it. Positional
  // values are fixed: the window is 300 by 200 at (10, 20), which other tests rely on for points
  // inside it.
  ScopedWindow(Window& object, DWORD style = WS_OVERLAPPEDWINDOW, const char* title = "abc") {
    RegisterTestWindowClass();
    made_ = object.Create(0, kTestWindowClass, title, style, 10, 20, 300, 200, nullptr, nullptr);
    window_ = object.Hwnd();
  }
  // Several tests destroy the window themselves, so the handle is checked before it is used again.
  ~ScopedWindow() {
    if (IsWindow(window_)) {
      DestroyWindow(window_);
    }
  }
  // A copy would hold the same handle and destroy the window at the end of its own scope, while
  // the other one was still using it.
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  int made() const { return made_; }
  HWND get() const { return window_; }

 private:
  int made_ = 0;
  HWND window_ = nullptr;
};

// Comparing text instead of vectors makes a failure print readable hex and shows a wrong count
// too: {0x401, 11} becomes "(0x401, 0xB)" and an empty list "()".
std::string Describe(const std::vector<uint64_t>& args) {
  std::string text = "(";
  // The longest piece is ", 0x" plus 16 digits and the terminator, 21 characters, so 32 are
  // enough.
  char number[32];
  for (size_t i = 0; i < args.size(); ++i) {
    std::snprintf(number, sizeof(number), "%s0x%llX", i ? ", " : "",
                  static_cast<unsigned long long>(args[i]));
    text += number;
  }
  return text + ")";
}

bool Called(const std::vector<HandlerCall>& calls, const std::string& handler) {
  return std::any_of(calls.begin(), calls.end(),
                     [&](const HandlerCall& call) { return call.handler == handler; });
}

}  // namespace

TEST(Dispatch, EachMessageReachesItsHandlerWithItsArgumentsSplit) {
  Recording<Window> window;
  ScopedWindow scoped(window);
  ASSERT_TRUE(scoped.made());
  // From here on each message counts as handled. That keeps the default procedure out, so the
  // WM_CLOSE row does not destroy the window that the later rows need.
  window.answer = 1;

  std::set<std::string> handlersReached;
  for (const HandlerRow& row : HandlerRows()) {
    SCOPED_TRACE(std::string("message 0x") + std::to_string(row.message) + " -> " + row.handler);
    window.calls.clear();
    SendMessageA(scoped.get(), row.message, row.wParam, row.lParam);
    // Exactly one call is required: a message must not reach a second handler, nor set off others
    // through default processing.
    ASSERT_EQ(1u, window.calls.size());
    EXPECT_EQ(row.handler, window.calls[0].handler);
    EXPECT_EQ(Describe(row.args), Describe(window.calls[0].args));
    handlersReached.insert(window.calls[0].handler);
  }
  // Every handler Recording overrides is reached by some message.
  EXPECT_EQ(13u, handlersReached.size());
}

TEST(Dispatch, MessagesWithoutAHandlerCallNoneAndGetTheDefaultAnswer) {
  Recording<Window> window;
  ScopedWindow scoped(window, WS_OVERLAPPEDWINDOW, "abcde");
  ASSERT_TRUE(scoped.made());
  window.answer = 1;  // every handler that is called claims its message
  MINMAXINFO limits = {};
  const LPARAM inside = MAKELPARAM(60, 80);  // screen point inside the client area
  struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // WM_USER - 1 and 0x8000 lie just outside the range that goes to OnUserMessage, so they pin both
  // of its ends.
  const Row rows[] = {
      {WM_GETTEXTLENGTH, 0, 0},
      {WM_GETMINMAXINFO, 0, Address(&limits)},
      {WM_NULL, 0, 0},
      {WM_USER - 1, 0, 0},
      {0x8000, 0, 0},
      {0xC123, 0, 0},
      {WM_GETDLGCODE, 0, 0},
      {WM_QUERYOPEN, 0, 0},
      {WM_NCHITTEST, 0, inside},
      {WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(scoped.get()),
       MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), inside},
      {WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)},
      {WM_TIMER, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    window.calls.clear();
    const LRESULT answer = SendMessageA(scoped.get(), row.message, row.wParam, row.lParam);
    // The streamed part is evaluated only when the check fails, which means that there is a first
    // call to name.
    EXPECT_TRUE(window.calls.empty()) << window.calls[0].handler;
    // Asking the default procedure directly with the same parameters gives the expected answer, so
    // no system-dependent value has to be written down.
    EXPECT_EQ(DefWindowProcA(scoped.get(), row.message, row.wParam, row.lParam), answer);
  }
  // A fixed value for the length of "abcde" ensures that the comparison above is not merely
  // between two equal failures.
  EXPECT_EQ(5, SendMessageA(scoped.get(), WM_GETTEXTLENGTH, 0, 0));
}

TEST(Dispatch, DefaultHandlersReportNotHandledExceptDestroy) {
  // No window is created here: Dispatch is called on the bare object and the overridden Finish
  // stops the message before any default processing.
  FinishSpy<Window> window;
  for (const HandlerRow& row : HandlerRows()) {
    SCOPED_TRACE(row.handler);
    window.finishes.clear();
    window.Dispatch(row.message, row.wParam, row.lParam);
    ASSERT_EQ(1u, window.finishes.size());
    // The flag is the reverse of a handler's answer: 1 asks Finish for default processing. The
    // base OnDestroy claims its message, so only WM_DESTROY gives 0.
    EXPECT_EQ(row.message == WM_DESTROY ? 0 : 1, window.finishes[0].notHandled);
    EXPECT_EQ(0, window.finishes[0].out);
    EXPECT_EQ(row.message, window.finishes[0].message);
  }
  window.finishes.clear();
  // A message with no handler at all has to arrive at Finish with the same flag as one whose
  // handler declined it.
  window.Dispatch(WM_GETMINMAXINFO, 0, 0);
  ASSERT_EQ(1u, window.finishes.size());
  EXPECT_EQ(1, window.finishes[0].notHandled);
}

TEST(Dispatch, WindowAnswersTheOutValueWhenHandledElseDefWindowProcs) {
  Recording<Window> window;
  ScopedWindow scoped(window, WS_OVERLAPPEDWINDOW, "abcde");
  ASSERT_TRUE(scoped.made());

  struct Row {
    const char* label;
    int notHandled;
    LRESULT out;
    LRESULT expected;
  };
  const Row rows[] = {
      {"handled, out written", 0, 0x55, 0x55},
      {"handled, out left at 0", 0, 0, 0},
      {"not handled: the text length", 1, 0x55, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // With the flag at 0 the out-value is the answer, even when it is 0. With the flag at 1 the
    // 0x55 is ignored and the default procedure answers 5, the length of "abcde".
    EXPECT_EQ(row.expected, window.Finish(row.notHandled, row.out, WM_GETTEXTLENGTH, 0, 0));
  }

  // WM_INITDIALOG carries the out-value through a real window; it starts at 0.
  window.answer = 1;
  // This stays set for both sends. The second time the handler still writes 0x1234 but answers 0,
  // so the default procedure's result must win over the written value.
  window.outValue = 0x1234;
  EXPECT_EQ(0x1234, SendMessageA(scoped.get(), WM_INITDIALOG, 0, 0));
  window.answer = 0;
  EXPECT_EQ(DefWindowProcA(scoped.get(), WM_INITDIALOG, 0, 0),
            SendMessageA(scoped.get(), WM_INITDIALOG, 0, 0));
  // Two sends give two entries. The second 0 shows that the value written during the first send
  // was not carried over.
  EXPECT_EQ(std::vector<LRESULT>({0, 0}), window.outOnArrival);
}

TEST(Dispatch, OnlyUnhandledMessagesGetTheDefaultProcessing) {
  struct Row {
    const char* label;
    UINT message;
    int answer;
    bool defaultRuns;
  };
  // The default procedure destroys a window on WM_CLOSE and validates it on WM_PAINT (a
  // hidden window has nothing to validate, hence WS_VISIBLE).
  const Row rows[] = {
      {"close, not handled", WM_CLOSE, 0, true},
      {"close, handled", WM_CLOSE, 1, false},
      {"paint, not handled", WM_PAINT, 0, true},
      {"paint, handled", WM_PAINT, 1, false},
  };
  // Each row needs its own window, because an unhandled WM_CLOSE destroys the one it is sent to.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Recording<Window> window;
    ScopedWindow scoped(window, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(scoped.made());
    window.answer = row.answer;
    // Without an update region there would be nothing for the default WM_PAINT processing to
    // validate, and the handled and unhandled rows would look alike.
    InvalidateRect(scoped.get(), nullptr, FALSE);
    SendMessageA(scoped.get(), row.message, 0, 0);
    // GetUpdateRect returns zero when nothing is left to paint, so for WM_PAINT an empty update
    // region is the sign that the default procedure ran; for WM_CLOSE it is the missing window.
    const bool defaultRan = row.message == WM_CLOSE ? !IsWindow(scoped.get())
                                                    : !GetUpdateRect(scoped.get(), nullptr, FALSE);
    EXPECT_EQ(row.defaultRuns, defaultRan);
  }
}

TEST(Dispatch, PlainWindowAnswersLikeDefWindowProc) {
  Window window;
  ScopedWindow scoped(window, WS_OVERLAPPEDWINDOW, "title");
  ASSERT_TRUE(scoped.made());
  const LPARAM inside = MAKELPARAM(60, 80);
  EXPECT_EQ(DefWindowProcA(scoped.get(), WM_NCHITTEST, 0, inside),
            SendMessageA(scoped.get(), WM_NCHITTEST, 0, inside));
  EXPECT_EQ(5, SendMessageA(scoped.get(), WM_GETTEXTLENGTH, 0, 0));
  EXPECT_EQ(MA_ACTIVATE,
            SendMessageA(scoped.get(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(scoped.get()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  // WM_CLOSE unhandled: the default procedure destroys the window.
  SendMessageA(scoped.get(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(scoped.get()));
}

TEST(Dispatch, OnSizeGetsTheClientSize) {
  // A border makes the client area smaller than the window.
  const int border = GetSystemMetrics(SM_CXBORDER);
  // With a border of zero width the client and window sizes would be equal, and a handler given
  // the wrong one would still pass.
  ASSERT_GT(border, 0);
  Recording<Window> window;
  ScopedWindow scoped(window, WS_POPUP | WS_BORDER);
  ASSERT_TRUE(scoped.made());
  struct Row {
    int width;
    int height;
  };
  // The last one is all border: no client area at all.
  const Row rows[] = {{400, 300}, {123, 45}, {2 * border, 2 * border}};
  // With a border of 1, a 400 by 300 window has a client area of 398 by 298, and the last row one
  // of 0 by 0. Each size differs from the one before it, starting from 300 by 200, so each row
  // causes a WM_SIZE.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    window.calls.clear();
    ASSERT_TRUE(SetWindowPos(scoped.get(), nullptr, 0, 0, row.width, row.height,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    std::vector<HandlerCall> sizes;
    // Resizing can send other messages with handlers, such as WM_PAINT, so only the OnSize calls
    // are counted.
    for (const HandlerCall& call : window.calls) {
      if (call.handler == "OnSize") {
        sizes.push_back(call);
      }
    }
    ASSERT_EQ(1u, sizes.size());
    const uint64_t clientWidth = row.width - 2 * border, clientHeight = row.height - 2 * border;
    EXPECT_EQ(Describe({SIZE_RESTORED, clientWidth, clientHeight}), Describe(sizes[0].args));
    SIZE client;
    window.ClientSize(client);
    EXPECT_EQ(clientWidth, static_cast<uint64_t>(client.cx));
    EXPECT_EQ(clientHeight, static_cast<uint64_t>(client.cy));
  }
}

namespace {
std::vector<CWPSTRUCT> gSentToThread;
// The hook runs before the window procedure, so it also sees messages that are never passed to the
// object. The structure behind lParam belongs to the call in progress, so it is copied.
LRESULT CALLBACK NoteSent(int code, WPARAM wParam, LPARAM lParam) {
  gSentToThread.push_back(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Refuses its window at WM_NCCREATE, which makes the creation fail.
class RefusingWindow : public Window {
 public:
  // FALSE in answer to WM_NCCREATE tells the system to abandon the window; the other messages take
  // the normal path.
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override {
    return message == WM_NCCREATE ? FALSE : Window::Dispatch(message, wParam, lParam);
  }
};

// Gives the object's address in the type that GetWindowLongPtrA returns, so the two can be
// compared directly.
LONG_PTR Self(const Window& object) {
  return reinterpret_cast<LONG_PTR>(&object);
}
}  // namespace

TEST(Binding, CreateBindsAtNcCreateAndEarlierMessagesGoToDefWindowProc) {
  WindowLog window;
  gSentToThread.clear();
  // The messages in question are sent while the window is being created, before Create returns, so
  // the hook must already be installed. It is limited to this thread.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteSent, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  ScopedWindow scoped(window);
  // Removing the hook before the next assertion means that a failed creation cannot leave it
  // installed.
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(scoped.made());

  // The system sends WM_GETMINMAXINFO before WM_NCCREATE; it must not reach the object.
  std::vector<UINT> sentToWindow;
  // The thread may own other windows that get messages during the creation; the handle picks out
  // the ones for this window.
  for (const CWPSTRUCT& sent : gSentToThread) {
    if (sent.hwnd == scoped.get()) {
      sentToWindow.push_back(sent.message);
    }
  }
  ASSERT_GE(sentToWindow.size(), 2u);
  EXPECT_EQ(static_cast<UINT>(WM_GETMINMAXINFO), sentToWindow[0]);
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), sentToWindow[1]);
  ASSERT_FALSE(window.seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), window.seen[0].message);
  // Both directions of the tie must be in place from the first logged message on: the object knows
  // its handle and the window's slot holds the object.
  for (const WindowLog::Seen& seen : window.seen) {
    EXPECT_EQ(scoped.get(), seen.hwnd) << seen.message;
    EXPECT_EQ(Self(window), seen.binding) << seen.message;
  }
  EXPECT_EQ(Self(window), GetWindowLongPtrA(scoped.get(), GWLP_USERDATA));
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), kTestWindowClass, &info));
  // The class must use the shared window procedure, since that is what routes messages to the
  // object.
  EXPECT_EQ(reinterpret_cast<void*>(&Window::WindowProc),
            reinterpret_cast<void*>(info.lpfnWndProc));
}

TEST(Binding, EndsAtNcDestroyHoweverTheWindowGoes) {
  enum Way { kDestroy, kDestroyWindow, kClose };
  struct Row {
    const char* label;
    Way way;
  };
  const Row rows[] = {{"Destroy", kDestroy},
                      {"DestroyWindow on the handle", kDestroyWindow},
                      {"WM_CLOSE left to the default procedure", kClose}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    WindowLog window;
    ScopedWindow scoped(window);
    ASSERT_TRUE(scoped.made());
    // The object forgets its handle when the window goes, so a copy is needed for the checks
    // afterwards.
    const HWND made = window.Hwnd();
    // The watch has to be set while the window is alive, since what it reports happens during the
    // destruction.
    NcDestroyWatch watch(made, GWLP_USERDATA, kLateMessage);
    switch (row.way) {
      case kDestroy:
        EXPECT_NE(0, window.Destroy());
        break;
      case kDestroyWindow:
        EXPECT_TRUE(DestroyWindow(made));
        break;
      case kClose:
        SendMessageA(made, WM_CLOSE, 0, 0);
        break;
    }
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(nullptr, window.Hwnd());

    // WM_DESTROY and WM_NCDESTROY still reached the object while it was bound.
    ASSERT_GE(window.seen.size(), 2u);
    // The binding may be undone only after WM_NCDESTROY has been dispatched: the log entry for
    // that message must still show the handle and the object pointer.
    const WindowLog::Seen& last = window.seen.back();
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), last.message);
    EXPECT_EQ(made, last.hwnd);
    EXPECT_EQ(Self(window), last.binding);
    EXPECT_TRUE(Called(window.calls, "OnDestroy"));

    // Once WM_NCDESTROY is answered the user data is empty, and a message that still
    // arrives goes to the default procedure, not to the object.
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(0, watch.bindingAfter);
    EXPECT_EQ(0, watch.probeAnswer);
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), window.seen.back().message);
    // kLateMessage is in the range that goes to OnUserMessage, so this call would appear if the
    // late message had reached the object.
    EXPECT_FALSE(Called(window.calls, "OnUserMessage"));

    // Nothing left to destroy.
    EXPECT_EQ(0, window.Destroy());
  }
}

TEST(Binding, ADestroyedObjectBindsToItsNextWindow) {
  WindowLog window;
  RegisterTestWindowClass();
  // Create is called directly here because the test destroys this first window itself.
  ASSERT_EQ(1, window.Create(0, kTestWindowClass, "first", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                             nullptr, nullptr));
  ASSERT_TRUE(window.Destroy());
  ASSERT_EQ(nullptr, window.Hwnd());

  // Dropping the first window's messages makes entry 0 of the log the first message of the second
  // window.
  window.seen.clear();
  window.calls.clear();
  ScopedWindow second(window, WS_OVERLAPPEDWINDOW, "second");
  ASSERT_TRUE(second.made());
  EXPECT_TRUE(IsWindow(window.Hwnd()));
  EXPECT_EQ(Self(window), GetWindowLongPtrA(second.get(), GWLP_USERDATA));
  ASSERT_FALSE(window.seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), window.seen[0].message);
  for (const WindowLog::Seen& seen : window.seen) {
    EXPECT_EQ(second.get(), seen.hwnd) << seen.message;
    EXPECT_EQ(Self(window), seen.binding) << seen.message;
  }
  window.calls.clear();
  // A message sent now must reach the handler exactly once, which shows that the new binding works
  // after creation as well.
  SendMessageA(second.get(), WM_USER + 5, 1, 2);
  ASSERT_EQ(1u, window.calls.size());
  EXPECT_EQ(Describe({WM_USER + 5, 1, 2}), Describe(window.calls[0].args));
}

TEST(Binding, ASecondWindowUnbindsTheFirstOneStillAlive) {
  Recording<Window> window;
  ScopedWindow first(window, WS_OVERLAPPEDWINDOW, "first");
  ASSERT_TRUE(first.made());
  ScopedWindow second(window, WS_OVERLAPPEDWINDOW, "second");
  ASSERT_TRUE(second.made());
  EXPECT_EQ(second.get(), window.Hwnd());
  // The first window still exists, but its slot must be empty: otherwise both windows would feed
  // the same object.
  EXPECT_EQ(0, GetWindowLongPtrA(first.get(), GWLP_USERDATA));
  EXPECT_EQ(Self(window), GetWindowLongPtrA(second.get(), GWLP_USERDATA));

  // The first window's messages, its last ones included, no longer reach the object, nor
  // its default processing the second window.
  window.calls.clear();
  SendMessageA(first.get(), WM_USER + 5, 0, 0);
  ASSERT_TRUE(DestroyWindow(first.get()));
  EXPECT_TRUE(window.calls.empty());
  // Destroying the first window must not clear the handle, which by now belongs to the second one.
  EXPECT_EQ(second.get(), window.Hwnd());
  char title[16] = "";
  GetWindowTextA(second.get(), title, sizeof(title));
  EXPECT_STREQ("second", title);
}

// An object that goes before its window unbinds the window and destroys it: the window's last
// messages go to the default procedure, none to the dying object, and no pointer to it is left.
TEST(Binding, AnObjectGoingFirstUnbindsAndDestroysItsWindow) {
  // The list is declared outside the block so that it outlives the object that notes messages into
  // it.
  std::vector<UINT> noted;
  HWND made = nullptr;
  {
    NotingObject<Window> window(noted);
    RegisterTestWindowClass();
    ASSERT_EQ(1, window.Create(0, kTestWindowClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr));
    made = window.Hwnd();
    // The creation messages are dropped, so whatever is in the list after the block arrived during
    // the object's destruction.
    noted.clear();
  }
  EXPECT_FALSE(IsWindow(made));
  EXPECT_TRUE(noted.empty()) << noted.size() << " messages reached the object as it went";
}

TEST(Binding, FailedCreationLeavesNoHandle) {
  RefusingWindow refusing;
  RegisterTestWindowClass();
  EXPECT_EQ(0, refusing.Create(0, kTestWindowClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr));
  // The object is bound when WM_NCCREATE arrives, so it has already had a handle by the time it
  // refuses; that handle must not remain.
  EXPECT_EQ(nullptr, refusing.Hwnd());
  EXPECT_EQ(0, refusing.Destroy());

  HeldWindow<Window> unregistered;
  // Starting from a handle that is not null shows that the failed Create clears it. The class name
  // is not registered, so the creation fails before any message is sent that could do so.
  unregistered.Hold(GetDesktopWindow());
  EXPECT_EQ(0, unregistered.Create(0, "NoSuchPindarelClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                   100, nullptr, nullptr));
  EXPECT_EQ(nullptr, unregistered.Hwnd());

  Window never;
  EXPECT_EQ(0, never.Destroy());
}

TEST(Binding, RegisterWindowClassFillsTheClass) {
  HICON large = LoadIcon(nullptr, IDI_APPLICATION);
  HICON small = LoadIcon(nullptr, IDI_WARNING);
  HCURSOR cursor = LoadCursor(nullptr, IDC_CROSS);
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  // This is a resource number packed into a pointer, not a string, so further down the pointers
  // themselves are compared.
  const char* menu = MAKEINTRESOURCEA(103);
  // The two icons differ, as do the other arguments, so that values stored in each other's fields
  // would show.
  const ATOM atom = Window::RegisterWindowClass("PindarelRegisterTest", large, small, cursor, brush,
                                                menu, CS_HREDRAW | CS_VREDRAW);
  ASSERT_NE(0, atom);
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  ASSERT_EQ(atom, GetClassInfoExA(GetModuleHandleA(nullptr), "PindarelRegisterTest", &info));
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), info.style);
  EXPECT_EQ(reinterpret_cast<void*>(&Window::WindowProc),
            reinterpret_cast<void*>(info.lpfnWndProc));
  EXPECT_EQ(0, info.cbClsExtra);
  EXPECT_EQ(0, info.cbWndExtra);
  EXPECT_EQ(large, info.hIcon);
  EXPECT_EQ(small, info.hIconSm);
  EXPECT_EQ(cursor, info.hCursor);
  EXPECT_EQ(brush, info.hbrBackground);
  EXPECT_EQ(menu, info.lpszMenuName);
  // A second registration of the same name fails.
  EXPECT_EQ(0, Window::RegisterWindowClass("PindarelRegisterTest", nullptr, nullptr, nullptr,
                                           nullptr, nullptr, 0));
}

TEST(Binding, PostedUserMessageArrivesThroughTheMessageLoop) {
  Recording<Window> window;
  ScopedWindow scoped(window);
  ASSERT_TRUE(scoped.made());
  window.calls.clear();
  const UINT kMessage = WM_USER + 7;
  ASSERT_TRUE(window.Post(kMessage, 11, 22));
  MSG msg;
  // Post only queues the message, so the test has to fetch and dispatch it. The filter takes this
  // one message number, and PeekMessageA returns zero when none is left, so the loop ends without
  // waiting.
  while (PeekMessageA(&msg, scoped.get(), kMessage, kMessage, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
  ASSERT_EQ(1u, window.calls.size());
  EXPECT_EQ("OnUserMessage", window.calls[0].handler);
  EXPECT_EQ(Describe({kMessage, 11, 22}), Describe(window.calls[0].args));
}
