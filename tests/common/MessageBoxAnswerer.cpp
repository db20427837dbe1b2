/*
 * A worker thread scans the top-level windows every 10 ms, copies what each new message box of
 * this process shows, then posts a button press to close it. Run finds the boxes and hands those
 * not yet in answered_ to Answer, which appends a record to seen_. Only the worker touches
 * answered_, while seen_ is read and written under lock_. Stop ends the loop and joins the worker
 * before it copies seen_.
 */
#include "MessageBoxAnswerer.h"

#include <algorithm>

namespace {

const char kDialogClass[] = "#32770";
// The static control that holds a message box's text.
const int kMessageTextId = 0xFFFF;
const DWORD kPollMs = 10;
const int kTextSize = 1024;
const int kClassNameSize = 64;

std::string ClassOf(HWND window) {
  char name[kClassNameSize] = "";
  GetClassNameA(window, name, sizeof(name));
  return name;
}

bool IsMessageBox(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId() && ClassOf(window) == kDialogClass &&
         IsWindowVisible(window) && !GetMenu(window) && GetDlgItem(window, kMessageTextId);
}

BOOL CALLBACK CollectBoxes(HWND window, LPARAM boxes) {
  if (IsMessageBox(window))
    reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
  return TRUE;
}

}  // namespace

// thread_ is declared last, so the members Run uses are already built when the worker starts.
MessageBoxAnswerer::MessageBoxAnswerer(int answer, std::vector<HWND> probes)
    : answer_(answer), probes_(std::move(probes)), thread_(&MessageBoxAnswerer::Run, this) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  Stop();
}

std::vector<MessageBoxSeen> MessageBoxAnswerer::Stop() {
  stop_ = true;
  // A second call, such as the destructor's after a test's own, finds nothing to join.
  if (thread_.joinable())
    thread_.join();
  ExclusiveLock::Guard held(lock_);
  return seen_;
}

void MessageBoxAnswerer::Run() {
  while (!stop_) {
    std::vector<HWND> boxes;
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    // A box that is gone may hand its handle to a later one.
    answered_.erase(
        std::remove_if(answered_.begin(), answered_.end(), [](HWND box) { return !IsWindow(box); }),
        answered_.end());
    for (HWND box : boxes) {
      if (std::find(answered_.begin(), answered_.end(), box) == answered_.end())
        Answer(box);
    }
    Sleep(kPollMs);
  }
}

void MessageBoxAnswerer::Answer(HWND box) {
  MessageBoxSeen seen;
  char text[kTextSize] = "";
  GetDlgItemTextA(box, kMessageTextId, text, kTextSize);
  seen.text = text;
  GetWindowTextA(box, text, kTextSize);
  seen.caption = text;
  seen.owner = GetWindow(box, GW_OWNER);
  seen.threadId = GetWindowThreadProcessId(box, nullptr);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string className = ClassOf(child);
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    if (lstrcmpiA(className.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
      seen.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    if (lstrcmpiA(className.c_str(), "Button") == 0 && IsWindowVisible(child))
      seen.buttons.push_back(GetDlgCtrlID(child));
  }
  // Read before the press is posted, since closing the box enables its owner again.
  seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
  for (HWND probe : probes_)
    seen.probesEnabled.push_back(IsWindowEnabled(probe) != 0);
  {
    ExclusiveLock::Guard held(lock_);
    seen_.push_back(seen);
  }
  // The posted press is handled later, so the next pass may still find this box up; without this
  // entry it would be recorded twice.
  answered_.push_back(box);
  // A box without the chosen button still gets closed, so that a wrong box fails the test
  // instead of hanging it.
  int button = answer_;
  // With answer IDOK and a box whose buttons are IDYES and IDNO, IDYES is pressed.
  if (!GetDlgItem(box, button) && !seen.buttons.empty())
    button = seen.buttons[0];
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

std::string DefaultMessageBoxCaption() {
  MessageBoxAnswerer answerer(IDOK);
  // Blocks until the worker's press closes the box, so its record is in seen_ before Stop runs.
  MessageBoxA(nullptr, "caption probe", nullptr, MB_OK);
  const std::vector<MessageBoxSeen> seen = answerer.Stop();
  return seen.empty() ? std::string() : seen[0].caption;
}
