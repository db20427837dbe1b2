/*
 * Support for window tests: a shared window class, a hook that inspects a window right after
 * WM_NCDESTROY, a builder for in-memory dialog templates, and a watcher that records and closes a
 * message box. The hook runs on the thread that created it and reaches its object through gWatch.
 * The watcher uses a second thread, because the thread showing the box is blocked until it closes;
 * joining that thread makes the results readable.
 */
#include "WindowTestSupport.h"

#include "ui/window/Window.h"

const char kTestWindowClass[] = "PindarelWindowTest";

void RegisterTestWindowClass() {
  // The static local makes registration happen once per process however many windows are created;
  // registering the same name again would fail. Adding 1 to the colour index is the Win32
  // convention that keeps index 0 distinct from a null brush.
  static const ATOM atom = Window::RegisterWindowClass(
      kTestWindowClass, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
      reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0);
  (void)atom;
}

namespace {
// The hook procedure has no parameter of its own; one watch at a time.
NcDestroyWatch* gWatch = nullptr;
}  // namespace

NcDestroyWatch::NcDestroyWatch(HWND window, int bindingSlot, UINT probe)
    : window_(window), bindingSlot_(bindingSlot), probe_(probe) {
  // Set before the hook is installed, so the procedure finds its watch from the first message on.
  // The destructor goes the other way round: unhook, then clear.
  gWatch = this;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterProcedure, nullptr, GetCurrentThreadId());
}

NcDestroyWatch::~NcDestroyWatch() {
  if (hook_) {
    UnhookWindowsHookEx(hook_);
  }
  gWatch = nullptr;
}

// This hook type runs after the window procedure has returned, so the slot shows what the
// procedure left there while the handle can still be queried.
LRESULT CALLBACK NcDestroyWatch::AfterProcedure(int code, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* after = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  NcDestroyWatch* watch = gWatch;
  if (code == HC_ACTION && watch && !watch->seen && after->hwnd == watch->window_ &&
      after->message == WM_NCDESTROY) {
    // Set before the probe is sent, because that SendMessageA passes through this same hook again.
    watch->seen = true;
    watch->bindingAfter = GetWindowLongPtrA(after->hwnd, watch->bindingSlot_);
    watch->probeAnswer = SendMessageA(after->hwnd, watch->probe_, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Writes the DLGTEMPLATE layout word by word, low half of a DWORD first. DS_SETFONT is forced on
// because it tells the system that a point size and a face name follow the title.
DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, short cx, short cy) {
  const DWORD fullStyle = style | DS_SETFONT;
  Word(LOWORD(fullStyle));
  Word(HIWORD(fullStyle));
  Word(0);  // extended style
  Word(0);
  Word(0);  // item count, filled in by Get
  Word(0);  // x, y
  Word(0);
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);  // no menu
  Word(0);  // default class
  Text(L"Test");
  Word(9);
  Text(L"MS Shell Dlg");
}

void DialogTemplateBuilder::AddItem(DWORD style,
                                    short x,
                                    short y,
                                    short cx,
                                    short cy,
                                    WORD id,
                                    WORD classAtom,
                                    const wchar_t* text) {
  // Each item must start on a DWORD boundary. The header takes 30 words, or 60 bytes, and needs no
  // padding; an item with the text "OK" adds 15 words, giving 90 bytes, so the next item is
  // preceded by one zero word.
  Align(sizeof(DWORD));
  const DWORD fullStyle = style | WS_CHILD | WS_VISIBLE;
  Word(LOWORD(fullStyle));
  Word(HIWORD(fullStyle));
  Word(0);
  Word(0);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(id);
  // 0xFFFF announces that the next word is a predefined class atom and not the start of a class
  // name.
  Word(0xFFFF);
  Word(classAtom);
  Text(text);
  Word(0);  // no creation data
  ++count_;
}

const DLGTEMPLATE* DialogTemplateBuilder::Get() {
  // The count follows two words of style and two of extended style. The returned pointer refers to
  // the builder's own storage, so adding items later can invalidate it.
  const size_t countIndex = 4;
  words_[countIndex] = count_;
  return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
}

void DialogTemplateBuilder::Align(size_t boundary) {
  while ((words_.size() * sizeof(WORD)) % boundary != 0) {
    Word(0);
  }
}

void DialogTemplateBuilder::Word(WORD value) {
  words_.push_back(value);
}

// An empty string still writes its terminator, which the template format requires.
void DialogTemplateBuilder::Text(const wchar_t* text) {
  for (; *text; ++text) {
    Word(static_cast<WORD>(*text));
  }
  Word(0);
}

namespace {

const char kDialogClass[] = "#32770";
const int kMessageTextId = 0xFFFF;
const int kPollMs = 10;
const int kGiveUpMs = 10000;
const int kTextSize = 1024;

struct Search {
  HWND box;
};

// Visibility and the text control are both required, so a box still being set up is passed over
// until a later poll. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  char className[64] = "";
  GetClassNameA(window, className, sizeof(className));
  if (lstrcmpA(className, kDialogClass) == 0 && IsWindowVisible(window) &&
      GetDlgItem(window, kMessageTextId)) {
    reinterpret_cast<Search*>(param)->box = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The thread id is taken here, on the thread that will show the box, since Run executes elsewhere.
// Run may begin at once, so the fields it reads must be initialised before thread_.
BoxWatcher::BoxWatcher(HWND probe)
    : threadId_(GetCurrentThreadId()), probe_(probe), thread_(&BoxWatcher::Run, this) {}

BoxWatcher::~BoxWatcher() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

// Joining first means Run has finished writing seen_, so no lock is needed. A repeated call skips
// the join and returns the same result.
BoxSeen BoxWatcher::Wait() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return seen_;
}

void BoxWatcher::Run() {
  Search search = {nullptr};
  // Polls about every 10 ms for up to 1000 rounds. If no box turns up, found is left unset.
  for (int waited = 0; !search.box && waited < kGiveUpMs; waited += kPollMs) {
    Sleep(kPollMs);
    EnumThreadWindows(threadId_, FindBox, reinterpret_cast<LPARAM>(&search));
  }
  if (!search.box) {
    return;
  }
  HWND box = search.box;
  seen_.found = true;
  char text[kTextSize] = "";
  GetDlgItemTextA(box, kMessageTextId, text, kTextSize);
  seen_.text = text;
  GetWindowTextA(box, text, kTextSize);
  seen_.caption = text;
  seen_.owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof(className));
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    // The static control's type shares the style value with other flags, so it is masked out
    // before comparing.
    if (lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
      seen_.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    }
    if (lstrcmpiA(className, "Button") == 0 && IsWindowVisible(child)) {
      seen_.visibleButtons.push_back(GetDlgCtrlID(child));
    }
  }
  // Read while the box is still open, because a task-modal box enables the other windows again
  // when it closes.
  if (probe_) {
    seen_.probeEnabledWhileShown = IsWindowEnabled(probe_) != 0;
  }
  // Imitates a click on OK once everything has been recorded. Posting returns at once, leaving the
  // box's own thread to handle the click.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}
