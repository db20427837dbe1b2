#pragma once
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

// A window object (Window or Dialog) that notes every message it is handed in a list outside
// itself, which outlives it.
template <class Base>
class NotingObject : public Base {
 public:
  explicit NotingObject(std::vector<UINT>& noted) : noted_(noted) {}
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override {
    noted_.push_back(message);
    return Base::Dispatch(message, wParam, lParam);
  }

 private:
  std::vector<UINT>& noted_;
};

// A window object whose handle a test sets outright, as a control holder sets it.
template <class Base>
class HeldWindow : public Base {
 public:
  using Base::Hold;
};

// Framework window class used by the tests, registered once through Window.
extern const char kTestWindowClass[];
void RegisterTestWindowClass();

// Looks at a window right after its procedure has answered WM_NCDESTROY, while the handle
// is still valid (a WH_CALLWNDPROCRET hook of the calling thread): notes the window's long
// value at `bindingSlot`, then sends the window `probe`, as a late message would arrive.
class NcDestroyWatch {
 public:
  NcDestroyWatch(HWND window, int bindingSlot, UINT probe);
  ~NcDestroyWatch();
  NcDestroyWatch(const NcDestroyWatch&) = delete;
  NcDestroyWatch& operator=(const NcDestroyWatch&) = delete;

  bool seen = false;
  LONG_PTR bindingAfter = 0;
  LRESULT probeAnswer = -1;

 private:
  static LRESULT CALLBACK AfterProcedure(int code, WPARAM wParam, LPARAM lParam);

  HWND window_;
  int bindingSlot_;
  UINT probe_;
  HHOOK hook_;
};

// An in-memory dialog template (DLGTEMPLATE with DLGITEMTEMPLATEs), for dialogs whose
// controls the test chooses; the real dialog manager builds them.
class DialogTemplateBuilder {
 public:
  // Dialog units. DS_SETFONT is added with 9-point "MS Shell Dlg".
  DialogTemplateBuilder(DWORD style, short cx, short cy);
  // classAtom: 0x0080 button, 0x0081 edit, 0x0082 static.
  void AddItem(DWORD style,
               short x,
               short y,
               short cx,
               short cy,
               WORD id,
               WORD classAtom,
               const wchar_t* text);
  const DLGTEMPLATE* Get();

 private:
  void Align(size_t boundary);
  void Word(WORD value);
  void Text(const wchar_t* text);

  std::vector<WORD> words_;
  WORD count_ = 0;
};

// What a message box showed, read by BoxWatcher from the real box.
struct BoxSeen {
  bool found = false;
  std::string text;
  std::string caption;
  HWND owner = nullptr;
  HICON icon = nullptr;
  std::vector<int> visibleButtons;
  bool probeEnabledWhileShown = true;
};

// Watches the calling thread for a message box, reads it and presses OK. Start it before
// the call that shows the box; Wait() after that call returns.
class BoxWatcher {
 public:
  // probe: a window of the thread whose enabled state is noted while the box shows.
  explicit BoxWatcher(HWND probe = nullptr);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  BoxSeen Wait();

 private:
  void Run();

  DWORD threadId_;
  HWND probe_;
  BoxSeen seen_;
  std::thread thread_;
};
