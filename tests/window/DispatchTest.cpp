/*
 * Checks how a Window turns raw messages into handler calls, and how an object is tied to its real
 * window. SlotRows is the shared table: one test sends its rows with SendMessageA to a
 * Recording<Window>, another passes them straight to Dispatch on a FinishSpy that has no window.
 * ScopedWindow makes the real window and must be declared after its object, so that at scope end
 * the window goes first and its last messages still find a live object. The Binding tests use
 * DispatchLog and a thread hook to compare what the system sent with what reached the object.
 */
#include <windows.h>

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
// Each half is exactly 16 bits. kW shifted right by 16 is 0x77771234, so a high word taken without
// masking differs from the expected 0x1234.
const uint64_t kWLow = 0x5678, kWHigh = 0x1234, kLLow = 0xEF01, kLHigh = 0xABCD;

// Static storage keeps these zeroed and at fixed addresses, so the table can use an address both
// as lParam and as the expected argument. Messages that carry a pointer get one of these instead
// of kL, because code that follows the pointer needs a real structure behind it.
CREATESTRUCTA gCreate;
WINDOWPOS gPos;
DRAWITEMSTRUCT gDraw;
RECT gRect;
NMHDR gNotify;

// The result is signed, as SendMessageA wants it. SlotRows copies it into uint64_t variables
// before listing it in args, since a braced list of uint64_t does not accept a signed run-time
// value.
LPARAM Address(const void* p) {
  return reinterpret_cast<LPARAM>(p);
}

// One message to send and the single handler call it must cause. args follows the handler's
// parameter order, widened to 64 bits; an out-pointer is left out, because Recording does not note
// it as an argument.
struct SlotRow {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* handler;
  std::vector<uint64_t> args;
};

// Every message of the table, with the handler it must reach and the arguments that
// handler must see.
std::vector<SlotRow> SlotRows() {
  const uint64_t w = kW, l = static_cast<uint64_t>(kL);
  const uint64_t create = Address(&gCreate), pos = Address(&gPos), draw = Address(&gDraw);
  const uint64_t rect = Address(&gRect), notify = Address(&gNotify);
  // A row listing kLLow and kLHigh expects lParam split, a row listing l expects it whole, and {}
  // means that the handler is given nothing from the message. Halves are widened without a sign:
  // in the wheel row a delta of -120 becomes 65536 - 120 = 65416, and the point (-2, -3) becomes
  // 65534 and 65533. A handler that wants the signed value has to convert the half to short
  // itself.
  return {
      {WM_INITDIALOG, kW, kL, "OnInitDialog", {}},
      {WM_NCCREATE, kW, Address(&gCreate), "OnNcCreate", {create}},
      {WM_CREATE, kW, Address(&gCreate), "OnCreate", {create}},
      {WM_CLOSE, kW, kL, "OnClose", {}},
      {WM_NCDESTROY, kW, kL, "OnNcDestroy", {}},
      {WM_DESTROY, kW, kL, "OnDestroy", {}},
      {WM_ENDSESSION, kW, kL, "OnEndSession", {w}},
      {WM_INITMENU, kW, kL, "OnInitMenu", {w}},
      {WM_INITMENUPOPUP, kW, kL, "OnInitMenuPopup", {w, kLLow, kLHigh}},
      {WM_MENUSELECT, kW, kL, "OnMenuSelect", {kWLow, kWHigh, l}},
      {WM_CONTEXTMENU, kW, kL, "OnContextMenu", {w, kLLow, kLHigh}},
      {WM_SYSCHAR, kW, kL, "OnSysChar", {w, l}},
      {WM_SYSKEYUP, kW, kL, "OnSysKeyUp", {w, l}},
      {WM_SYSKEYDOWN, kW, kL, "OnSysKeyDown", {w, l}},
      {WM_SYSCOMMAND, kW, kL, "OnSysCommand", {w, kLLow, kLHigh}},
      {WM_WINDOWPOSCHANGING, kW, Address(&gPos), "OnWindowPosChanging", {pos}},
      {WM_WINDOWPOSCHANGED, kW, Address(&gPos), "OnWindowPosChanged", {pos}},
      {WM_DROPFILES, kW, kL, "OnDropFiles", {w}},
      {WM_TIMER, kW, kL, "OnTimer", {w}},
      {WM_COMMAND, kW, kL, "OnCommand", {kWLow, kWHigh, l}},
      {WM_NCACTIVATE, kW, kL, "OnNcActivate", {w}},
      // State, other window, minimised flag: lParam comes second.
      {WM_ACTIVATE, kW, kL, "OnActivate", {kWLow, l, kWHigh}},
      {WM_ACTIVATEAPP, kW, kL, "OnActivateApp", {w, l}},
      {WM_CHILDACTIVATE, kW, kL, "OnChildActivate", {}},
      {WM_ENABLE, kW, kL, "OnEnable", {w}},
      {WM_ENTERIDLE, kW, kL, "OnEnterIdle", {w, l}},
      {WM_KILLFOCUS, kW, kL, "OnKillFocus", {w}},
      {WM_SETFOCUS, kW, kL, "OnSetFocus", {w}},
      {WM_SHOWWINDOW, kW, kL, "OnShowWindow", {w, l}},
      {WM_MOUSEACTIVATE, kW, kL, "OnMouseActivate", {w, kLLow, kLHigh}},
      {WM_NCMOUSEMOVE, kW, kL, "OnNcMouseMove", {w, kLLow, kLHigh}},
      {WM_NCMBUTTONDBLCLK, kW, kL, "OnNcMButtonDblClk", {w, kLLow, kLHigh}},
      {WM_NCMBUTTONUP, kW, kL, "OnNcMButtonUp", {w, kLLow, kLHigh}},
      {WM_NCMBUTTONDOWN, kW, kL, "OnNcMButtonDown", {w, kLLow, kLHigh}},
      {WM_NCLBUTTONDBLCLK, kW, kL, "OnNcLButtonDblClk", {w, kLLow, kLHigh}},
      {WM_NCLBUTTONUP, kW, kL, "OnNcLButtonUp", {w, kLLow, kLHigh}},
      {WM_NCLBUTTONDOWN, kW, kL, "OnNcLButtonDown", {w, kLLow, kLHigh}},
      {WM_NCRBUTTONDBLCLK, kW, kL, "OnNcRButtonDblClk", {w, kLLow, kLHigh}},
      {WM_NCRBUTTONUP, kW, kL, "OnNcRButtonUp", {w, kLLow, kLHigh}},
      {WM_NCRBUTTONDOWN, kW, kL, "OnNcRButtonDown", {w, kLLow, kLHigh}},
      {WM_MOUSEMOVE, kW, kL, "OnMouseMove", {w, kLLow, kLHigh}},
      {WM_MBUTTONDBLCLK, kW, kL, "OnMButtonDblClk", {w, kLLow, kLHigh}},
      {WM_MBUTTONUP, kW, kL, "OnMButtonUp", {w, kLLow, kLHigh}},
      {WM_MBUTTONDOWN, kW, kL, "OnMButtonDown", {w, kLLow, kLHigh}},
      {WM_LBUTTONDBLCLK, kW, kL, "OnLButtonDblClk", {w, kLLow, kLHigh}},
      {WM_LBUTTONUP, kW, kL, "OnLButtonUp", {w, kLLow, kLHigh}},
      {WM_LBUTTONDOWN, kW, kL, "OnLButtonDown", {w, kLLow, kLHigh}},
      {WM_RBUTTONDBLCLK, kW, kL, "OnRButtonDblClk", {w, kLLow, kLHigh}},
      {WM_RBUTTONUP, kW, kL, "OnRButtonUp", {w, kLLow, kLHigh}},
      {WM_RBUTTONDOWN, kW, kL, "OnRButtonDown", {w, kLLow, kLHigh}},
      {WM_SETCURSOR, kW, kL, "OnSetCursor", {w, kLLow, kLHigh}},
      {WM_MOUSEWHEEL, kW, kL, "OnMouseWheel", {kWLow, kWHigh, kLLow, kLHigh}},
      {WM_CAPTURECHANGED, kW, kL, "OnCaptureChanged", {l}},
      {WM_NCHITTEST, kW, kL, "OnNcHitTest", {kLLow, kLHigh}},
      {WM_KEYUP, kW, kL, "OnKeyUp", {w, l}},
      {WM_KEYDOWN, kW, kL, "OnKeyDown", {w, l}},
      {WM_CHAR, kW, kL, "OnChar", {w, l}},
      {WM_NCPAINT, kW, kL, "OnNcPaint", {}},
      {WM_PAINT, kW, kL, "OnPaint", {}},
      {WM_ERASEBKGND, kW, kL, "OnEraseBkgnd", {w}},
      {WM_DRAWITEM, kW, Address(&gDraw), "OnDrawItem", {draw}},
      {WM_VSCROLL, kW, kL, "OnVScroll", {kWLow, kWHigh, l}},
      {WM_HSCROLL, kW, kL, "OnHScroll", {kWLow, kWHigh, l}},
      {WM_SIZE, kW, kL, "OnSize", {w, kLLow, kLHigh}},
      {WM_SIZING, kW, Address(&gRect), "OnSizing", {w, rect}},
      // No wParam for WM_MOVE.
      {WM_MOVE, kW, kL, "OnMove", {kLLow, kLHigh}},
      {WM_MOVING, kW, Address(&gRect), "OnMoving", {w, rect}},
      {WM_NOTIFY, kW, Address(&gNotify), "OnNotify", {w, notify}},
      {WM_PARENTNOTIFY, kW, kL, "OnParentNotify", {kWLow, kWHigh, l}},
      {WM_USER, kW, kL, "OnUserMessage", {WM_USER, w, l}},
      {0x401, kW, kL, "OnUserMessage", {0x401, w, l}},
      {0x7FFF, kW, kL, "OnUserMessage", {0x7FFF, w, l}},
      // A mouse at x = -1 arrives unsigned.
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-1, 7), "OnMouseMove", {MK_LBUTTON, 65535, 7}},
      {WM_MOUSEWHEEL,
       MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)),
       MAKELPARAM(-2, -3),
       "OnMouseWheel",
       {MK_SHIFT, 65536 - WHEEL_DELTA, 65534, 65533}},
  };
}

// A real window of the test class bound to `object`; destroyed at the end of the scope.
class ScopedWindow {
 public:
  // Place and size are fixed at (10, 20) and 300 x 200; the hit tests rely on this when they use
  // the screen point (60, 80) as one inside the client area. The result is kept in made_ because a
  // gtest ASSERT cannot leave a constructor, so the tests assert made() themselves.
  ScopedWindow(Window& object, DWORD style = WS_OVERLAPPEDWINDOW, const char* title = "abc") {
    RegisterTestWindowClass();
    made_ = object.Create(0, kTestWindowClass, title, style, 10, 20, 300, 200, nullptr, nullptr);
    // A copy of the handle, so get() still names the window after a test has destroyed it and
    // wants to ask IsWindow about it.
    window_ = object.hwnd;
  }
  ~ScopedWindow() {
    // Some tests destroy the window themselves, and a failed creation leaves a null handle; in
    // both cases nothing is left to destroy.
    if (IsWindow(window_)) {
      DestroyWindow(window_);
    }
  }
  int made() const { return made_; }
  HWND get() const { return window_; }

 private:
  int made_ = 0;
  HWND window_ = nullptr;
};

// Turns the arguments into text so that a failed comparison prints readable hex: {0x5678, 7} gives
// "(0x5678, 0x7)" and an empty list gives "()". Comparing texts also catches a wrong number of
// arguments.
std::string Describe(const std::vector<uint64_t>& args) {
  std::string text = "(";
  // The longest piece is ", 0x" with 16 hex digits and the end mark, 21 characters.
  char number[32];
  for (size_t i = 0; i < args.size(); ++i) {
    std::snprintf(number, sizeof(number), "%s0x%llX", i ? ", " : "",
                  static_cast<unsigned long long>(args[i]));
    text += number;
  }
  return text + ")";
}

}  // namespace

// Sends the rows to a real window, so the path through the window procedure is covered as well as
// Dispatch.
TEST(Dispatch, EachMessageReachesItsHandlerWithItsArgumentsSplit) {
  Recording<Window> window;
  ScopedWindow scoped(window);
  ASSERT_TRUE(scoped.made());
  // Set only after creation, because a nonzero answer to WM_NCCREATE would abort it. From here on
  // the handlers claim their messages, which keeps default processing out: an unclaimed WM_CLOSE,
  // for example, would destroy the window that the later rows still need.
  window.answer = 1;
  // The WM_NCCREATE row carries gCreate, so its creation parameter has to name the object this
  // window is already bound to, as a real creation would.
  gCreate.lpCreateParams = &window;

  // A set, because OnUserMessage, OnMouseMove and OnMouseWheel appear in more than one row and
  // must count once.
  std::set<std::string> handlersReached;
  for (const SlotRow& row : SlotRows()) {
    SCOPED_TRACE(std::string("message 0x") + std::to_string(row.message) + " -> " + row.handler);
    window.calls.clear();
    SendMessageA(scoped.get(), row.message, row.wParam, row.lParam);
    // Exactly one call: a message that also reached a second handler fails here, and the index 0
    // below is valid.
    ASSERT_EQ(1u, window.calls.size());
    EXPECT_EQ(row.handler, window.calls[0].handler);
    EXPECT_EQ(Describe(row.args), Describe(window.calls[0].args));
    handlersReached.insert(window.calls[0].handler);
  }
  // Slots 2 to 71: every handler of the table is reached by some message.
  EXPECT_EQ(70u, handlersReached.size());
}

// Covers messages outside the table, including both neighbours of the user range: WM_USER - 1 is
// 0x3FF, just below 0x400, and 0x8000 comes just after 0x7FFF.
TEST(Dispatch, UnlistedMessagesCallNoHandlerAndGetTheDefaultAnswer) {
  Recording<Window> window;
  ScopedWindow scoped(window, WS_OVERLAPPEDWINDOW, "abcde");
  ASSERT_TRUE(scoped.made());
  window.answer = 1;  // every handler that is called claims its message
  // WM_GETMINMAXINFO carries a pointer that the default procedure may use, so it gets a real
  // structure.
  MINMAXINFO limits = {};
  struct Row {
    UINT message;
    LPARAM lParam;
  };
  const Row rows[] = {{WM_GETTEXTLENGTH, 0}, {WM_GETMINMAXINFO, Address(&limits)},
                      {WM_NULL, 0},          {WM_USER - 1, 0},
                      {0x8000, 0},           {0xC123, 0},
                      {WM_GETDLGCODE, 0},    {WM_QUERYOPEN, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    window.calls.clear();
    const LRESULT answer = SendMessageA(scoped.get(), row.message, 0, row.lParam);
    EXPECT_TRUE(window.calls.empty()) << window.calls[0].handler;
    // The same message is put to the default procedure directly, which makes the expected answer
    // independent of the Windows version and theme.
    EXPECT_EQ(DefWindowProcA(scoped.get(), row.message, 0, row.lParam), answer);
  }
  // The length of "abcde". A fixed number here rules out that both sides of the comparison above
  // were merely 0.
  EXPECT_EQ(5, SendMessageA(scoped.get(), WM_GETTEXTLENGTH, 0, 0));
}

// Dispatch is called on an object without a window. That works because FinishSpy replaces the step
// that would hand the message to the default procedure.
TEST(Dispatch, DefaultHandlersReportNotHandledExceptDestroy) {
  FinishSpy<Window> window;
  for (const SlotRow& row : SlotRows()) {
    SCOPED_TRACE(row.handler);
    window.finishes.clear();
    window.Dispatch(row.message, row.wParam, row.lParam);
    ASSERT_EQ(1u, window.finishes.size());
    // The flag is inverted against the handlers' answers: 1 asks for default processing, 0 means
    // handled. WM_DESTROY is the one row whose built-in handler claims the message.
    EXPECT_EQ(row.message == WM_DESTROY ? 0 : 1, window.finishes[0].notHandled);
    EXPECT_EQ(0, window.finishes[0].out);
    EXPECT_EQ(row.message, window.finishes[0].message);
  }
  window.finishes.clear();
  // A message without a handler must take the same way out, through Finish with the flag set, and
  // not return early.
  window.Dispatch(WM_GETMINMAXINFO, 0, 0);
  ASSERT_EQ(1u, window.finishes.size());
  EXPECT_EQ(1, window.finishes[0].notHandled);
}

TEST(Dispatch, WindowFinishAnswersOutValueOrDefWindowProc) {
  Recording<Window> window;
  ScopedWindow scoped(window);
  ASSERT_TRUE(scoped.made());
  const LPARAM inside = MAKELPARAM(60, 80);  // screen point inside the client area
  const LRESULT byDefault = DefWindowProcA(scoped.get(), WM_NCHITTEST, 0, inside);
  // If the default answer were 0, the row "handled, out left at 0" could not be told from a
  // message that went to the default procedure.
  ASSERT_NE(0, byDefault);

  struct Row {
    const char* label;
    int answer;
    LRESULT outValue;
    LRESULT expected;
  };
  // The last row shows that the handler's answer decides, not the out-value: HTCAPTION is written,
  // yet the unclaimed message gets the default result.
  const Row rows[] = {
      {"handled, out written", 1, HTCAPTION, HTCAPTION},
      {"handled, out left at 0", 1, 0, 0},
      {"not handled, out written", 0, HTCAPTION, byDefault},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    window.answer = row.answer;
    window.outValue = row.outValue;
    window.outOnArrival.clear();
    EXPECT_EQ(row.expected, SendMessageA(scoped.get(), WM_NCHITTEST, 0, inside));
    ASSERT_EQ(1u, window.outOnArrival.size());
    // The handler must find 0 in its out-value, or a handler that claims the message without
    // writing would return a stray number.
    EXPECT_EQ(0, window.outOnArrival[0]);
  }

  // Each message with an out-value hands it back when handled.
  window.answer = 1;
  // An unusual value that would hardly come from default processing of these messages.
  window.outValue = 0x1234;
  const UINT withOut[] = {WM_MOUSEACTIVATE, WM_ERASEBKGND, WM_NOTIFY, WM_INITDIALOG};
  for (UINT message : withOut) {
    SCOPED_TRACE(message);
    EXPECT_EQ(0x1234, SendMessageA(scoped.get(), message, 0, Address(&gNotify)));
  }
}

TEST(Dispatch, PlainWindowAnswersLikeDefWindowProcAndDestroyWithZero) {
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
  // get() returns the handle copied at creation, so the check does not depend on what the object
  // does with its own hwnd.
  EXPECT_FALSE(IsWindow(scoped.get()));
}

// Notes every message Dispatch is given, and the binding at that moment.
class DispatchLog : public Window {
 public:
  struct Seen {
    UINT message;
    HWND hwnd;
    LONG_PTR userData;
  };
  std::vector<Seen> seen;
  int refuseNcCreate = 0;

  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class acts, so the entry shows the binding as the message arrived.
    // With no handle yet there is no window to ask, and 0 stands for unbound.
    seen.push_back(Seen{message, hwnd, hwnd ? GetWindowLongPtrA(hwnd, GWLP_USERDATA) : 0});
    return Window::Dispatch(message, wParam, lParam);
  }
  // 0 leaves WM_NCCREATE to default processing and creation goes on; any other value claims the
  // message and so ends the creation.
  int OnNcCreate(CREATESTRUCTA*) override { return refuseNcCreate; }
};

namespace {
// Filled by the hook and shared through a global, since a hook procedure has no parameter for user
// data. The test clears it before it installs the hook.
std::vector<CWPSTRUCT> gSentToThread;
LRESULT CALLBACK NoteSent(int code, WPARAM wParam, LPARAM lParam) {
  // Copied at once, because the structure behind lParam is only good during the hook call.
  gSentToThread.push_back(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

TEST(Binding, CreateBindsAtNcCreateAndEarlierMessagesGoToDefWindowProc) {
  DispatchLog window;
  gSentToThread.clear();
  // Installed before the window exists, as the messages of interest are sent inside the creation
  // call. Handle and thread id limit it to this thread.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteSent, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  ScopedWindow scoped(window);
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(scoped.made());

  // The system sends WM_GETMINMAXINFO before WM_NCCREATE; it must not reach the object.
  std::vector<UINT> sentToWindow;
  for (const CWPSTRUCT& sent : gSentToThread) {
    // The hook sees messages to other windows of the thread too, so they are filtered by handle
    // once the handle is known.
    if (sent.hwnd == scoped.get()) {
      sentToWindow.push_back(sent.message);
    }
  }
  ASSERT_GE(sentToWindow.size(), 2u);
  EXPECT_EQ(static_cast<UINT>(WM_GETMINMAXINFO), sentToWindow[0]);
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), sentToWindow[1]);
  ASSERT_FALSE(window.seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), window.seen[0].message);
  // From its first message on, the object must already hold the handle, and the window's user data
  // must point back to the object.
  for (const DispatchLog::Seen& seen : window.seen) {
    EXPECT_EQ(scoped.get(), seen.hwnd) << seen.message;
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&window), seen.userData) << seen.message;
  }
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&window), GetWindowLongPtrA(scoped.get(), GWLP_USERDATA));
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), kTestWindowClass, &info));
  EXPECT_EQ(reinterpret_cast<void*>(&Window::WindowProc),
            reinterpret_cast<void*>(info.lpfnWndProc));
}

TEST(Binding, DestroyKeepsTheHandleAndHandledNcCreateAbortsCreation) {
  DispatchLog window;
  {
    ScopedWindow scoped(window);
    ASSERT_TRUE(scoped.made());
    // Kept apart so that the check after Destroy compares with the original value and not with the
    // member itself.
    HWND made = window.hwnd;
    EXPECT_TRUE(window.Destroy());
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(made, window.hwnd);
    // WM_DESTROY and WM_NCDESTROY still reached the object.
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), window.seen.back().message);
  }

  DispatchLog refusing;
  // Claiming WM_NCCREATE without an out-value answers 0, which tells the system to give up the
  // creation.
  refusing.refuseNcCreate = 1;
  RegisterTestWindowClass();
  EXPECT_EQ(0, refusing.Create(0, kTestWindowClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr));
  EXPECT_EQ(nullptr, refusing.hwnd);

  Window unregistered;
  // Starts from a non-null handle, so the null expected below proves that a failed Create resets
  // it.
  unregistered.hwnd = GetDesktopWindow();
  EXPECT_EQ(0, unregistered.Create(0, "NoSuchPindarelClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                   100, nullptr, nullptr));
  EXPECT_EQ(nullptr, unregistered.hwnd);
}

TEST(Binding, RegisterWindowClassFillsTheClass) {
  HICON large = LoadIcon(nullptr, IDI_APPLICATION);
  HICON small = LoadIcon(nullptr, IDI_WARNING);
  HCURSOR cursor = LoadCursor(nullptr, IDC_CROSS);
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  // A menu given by number is a number in a pointer, not text, so below it is compared as a
  // pointer and must not be read as a string.
  const char* menu = MAKEINTRESOURCEA(103);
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
  // Creation has already called handlers; dropping those calls leaves only the posted message to
  // count.
  window.calls.clear();
  const UINT kMessage = WM_USER + 7;
  ASSERT_TRUE(window.Post(kMessage, 11, 22));
  MSG msg;
  // The filter takes out this window's messages with this number alone, and the loop ends when
  // none is left, so waiting paint or input messages cannot disturb the count.
  while (PeekMessageA(&msg, scoped.get(), kMessage, kMessage, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
  ASSERT_EQ(1u, window.calls.size());
  EXPECT_EQ("OnUserMessage", window.calls[0].handler);
  EXPECT_EQ(Describe({kMessage, 11, 22}), Describe(window.calls[0].args));
}
