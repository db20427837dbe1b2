#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <string>

#include "base/PathLimits.h"
#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "harness/ProgramTexts.h"
#include "tests/ui/controls/ControlsTestSupport.h"
#include "ui/controls/CommonDialogs.h"

namespace {

const int kDialogTimeoutMs = 15000;
// How often the watcher looks for a message box in answer to the open button.
const int kBoxLookMs = 20;
// Controls of the system's open-file dialog.
const int kFileTypeBox = 0x470;    // cmb1
const int kReadOnlyCheck = 0x410;  // chx1
// The folder browser's title line.
const int kBrowseTitle = 0x3742;

// "すべてのﾌｧｲﾙ(*.*)" with the pattern "*.*", as the main dialog passes it.
const char kAllFilesFilter[] = "すべてのﾌｧｲﾙ(*.*)\0*.*\0";
// The filter's text up to its first null, which is what the dialog shows in its file type box.
const char kAllFilesLabel[] = "すべてのﾌｧｲﾙ(*.*)";

// Runs `act` on a watcher thread with the first dialog this thread shows while `show` runs.
int WithDialog(const std::function<int()>& show,
               const std::function<void(HWND)>& act,
               bool* appeared) {
  // The watcher's own return value tells whether a dialog appeared, so the answer of `show` has to
  // leave through this captured variable.
  int result = 0;
  *appeared = WithDialogWatcher([&] { result = show(); }, act, nullptr, kDialogTimeoutMs);
  return result;
}

// What the watcher saw in the open-file dialog before it acted.
struct OpenDialogView {
  std::string initialName;
  std::string fileType;
  // Starts as true so that a view the watcher never filled in fails the tests that expect the box
  // to be hidden.
  bool readOnlyVisible = true;
  std::string messageBox;
};

// The message box `dialog` raises, or null once the dialog has closed without one: waited for
// as long as either takes, never a guess at how long a box takes to come up.
HWND BoxOf(HWND dialog) {
  const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  const DWORD start = GetTickCount();
  while (IsWindow(dialog) && GetTickCount() - start < static_cast<DWORD>(kDialogTimeoutMs)) {
    HWND box = WaitForDialog(thread, dialog, kBoxLookMs);
    if (box && GetWindow(box, GW_OWNER) == dialog)
      return box;
  }
  return nullptr;
}

// Types `name` into the file name field and presses the open button. A message box that
// the dialog raises in answer is read, closed, and the dialog is then cancelled.
std::function<void(HWND)> TypeAndOpen(const std::string& name, OpenDialogView* view) {
  return [name, view](HWND dialog) {
    HWND edit = FileNameEdit(dialog);
    view->initialName = TextOf(edit);
    view->fileType = TextOf(GetDlgItem(dialog, kFileTypeBox));
    view->readOnlyVisible = IsWindowVisible(GetDlgItem(dialog, kReadOnlyCheck)) != 0;
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PressButton(dialog, IDOK);
    HWND box = BoxOf(dialog);
    if (box) {
      HWND text = GetDlgItem(box, 0xFFFF);
      view->messageBox = text ? TextOf(text) : TextOf(box);
      PressButton(box, IDOK);
      // Cancelled while the box still ran its own loop, the dialog would not take it.
      const DWORD start = GetTickCount();
      while (IsWindow(box) && GetTickCount() - start < static_cast<DWORD>(kDialogTimeoutMs))
        Sleep(kBoxLookMs);
      PressButton(dialog, IDCANCEL);
    }
  };
}

class ChooseOpenFileTest : public testing::Test {
 protected:
  // The tests that do not allow new names need a file that exists, so each test starts with this
  // one.
  void SetUp() override { ASSERT_TRUE(folder.WriteFile("clip.avi", "x")); }

  int Choose(const char* initialFolder,
             int fullPath,
             int allowNew,
             TextBuffer& buffer,
             const std::function<void(HWND)>& act) {
    bool appeared = false;
    int result = WithDialog(
        [&] {
          return ChooseOpenFile(nullptr, kAllFilesFilter, "avi", initialFolder, fullPath, allowNew,
                                buffer);
        },
        act, &appeared);
    // ASSERT_TRUE works only in functions that return void, so a dialog that never showed is
    // recorded here and the test goes on.
    EXPECT_TRUE(appeared) << "the open-file dialog did not show";
    return result;
  }

  TestFolder folder{"openfile"};
};

TEST_F(ChooseOpenFileTest, FullPathOfAnExistingFile) {
  TextBuffer buffer(kPathCapacity);
  buffer.Assign("start.avi");
  OpenDialogView view;
  EXPECT_EQ(1, Choose(nullptr, 1, 0, buffer, TypeAndOpen(folder.PathOf("clip.avi"), &view)));
  // Windows paths do not depend on letter case, so the comparison ignores it.
  EXPECT_EQ(0, lstrcmpiA(folder.PathOf("clip.avi").c_str(), buffer.Chars())) << buffer.Chars();
  // The buffer's text is the initial name; one filter entry; no read-only box.
  EXPECT_EQ("start.avi", view.initialName);
  EXPECT_EQ(kAllFilesLabel, view.fileType);
  EXPECT_FALSE(view.readOnlyVisible);
  EXPECT_EQ("", view.messageBox);
}

TEST_F(ChooseOpenFileTest, NameAloneIsTakenFromTheInitialFolder) {
  TextBuffer buffer(kPathCapacity);
  OpenDialogView view;
  EXPECT_EQ(1, Choose(folder.path.c_str(), 1, 0, buffer, TypeAndOpen("clip.avi", &view)));
  EXPECT_EQ(0, lstrcmpiA(folder.PathOf("clip.avi").c_str(), buffer.Chars())) << buffer.Chars();
}

TEST_F(ChooseOpenFileTest, MissingFileIsRefusedUnlessNewNamesAreAllowed) {
  TextBuffer buffer(kPathCapacity);
  OpenDialogView refused;
  EXPECT_EQ(0, Choose(folder.path.c_str(), 1, 0, buffer, TypeAndOpen("missing.avi", &refused)));
  // The system's own "file not found" box; its wording is the system's.
  EXPECT_NE("", refused.messageBox);

  OpenDialogView allowed;
  // The buffer's text becomes the initial name, so the second dialog starts with an empty one, and
  // no text of the first run can satisfy the path check below.
  buffer.Clear();
  EXPECT_EQ(1, Choose(folder.path.c_str(), 1, 1, buffer, TypeAndOpen("missing.avi", &allowed)));
  EXPECT_EQ("", allowed.messageBox);
  EXPECT_EQ(0, lstrcmpiA(folder.PathOf("missing.avi").c_str(), buffer.Chars())) << buffer.Chars();
  EXPECT_FALSE(allowed.readOnlyVisible);
}

TEST_F(ChooseOpenFileTest, DefaultExtensionCompletesATypedName) {
  TextBuffer buffer(kPathCapacity);
  OpenDialogView view;
  // Wine checks a must-exist name before it adds the extension, so new names are allowed here.
  EXPECT_EQ(1, Choose(folder.path.c_str(), 1, 1, buffer, TypeAndOpen("clip", &view)));
  EXPECT_EQ("", view.messageBox);
  EXPECT_EQ(0, lstrcmpiA(folder.PathOf("clip.avi").c_str(), buffer.Chars())) << buffer.Chars();
}

TEST_F(ChooseOpenFileTest, WithoutFullPathOnlyTheNameArrives) {
  TextBuffer buffer(kPathCapacity);
  buffer.Assign("start.avi");
  OpenDialogView view;
  EXPECT_EQ(1, Choose(folder.path.c_str(), 0, 0, buffer, TypeAndOpen("clip.avi", &view)));
  EXPECT_STREQ("clip.avi", buffer.Chars());
  EXPECT_EQ("start.avi", view.initialName);
}

TEST_F(ChooseOpenFileTest, CancelGivesZero) {
  TextBuffer buffer(kPathCapacity);
  EXPECT_EQ(0, Choose(folder.path.c_str(), 1, 0, buffer,
                      [](HWND dialog) { PressButton(dialog, IDCANCEL); }));
}

// Selects `path` in the folder browser, as a user's click in its tree would, and presses OK.
std::function<void(HWND)> SelectFolder(const std::string& path, std::string* title) {
  return [path, title](HWND dialog) {
    *title = TextOf(GetDlgItem(dialog, kBrowseTitle));
    // TRUE says that the last argument is a path string and not an item id list. The path is the
    // function's own copy, so it is still there when the dialog opens.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(dialog, IDOK);
  };
}

int Browse(TextBuffer& buffer, int trim, const std::function<void(HWND)>& act) {
  bool appeared = false;
  int result = WithDialog([&] { return ChooseFolder(nullptr, kMovieFolderTitle, buffer, trim); },
                          act, &appeared);
  EXPECT_TRUE(appeared) << "the folder browser did not show";
  return result;
}

TEST(ChooseFolderTest, DriveRootIsTrimmedOnlyWhenAsked) {
  struct Case {
    const char* label;
    const char* select;
    int trim;
    const char* expected;
  };
  const Case cases[] = {
      {"root, trimmed", "C:\\", 1, "C:"},
      {"root, kept", "C:\\", 0, "C:\\"},
      {"folder, trimmed", "C:\\windows", 1, "C:\\windows"},
      {"folder, kept", "C:\\windows", 0, "C:\\windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextBuffer buffer(kPathCapacity);
    std::string title;
    EXPECT_EQ(1, Browse(buffer, c.trim, SelectFolder(c.select, &title)));
    // The system may return the folder as it is spelled on disk, for example with a capital W, so
    // letter case is ignored.
    EXPECT_EQ(0, lstrcmpiA(c.expected, buffer.Chars())) << buffer.Chars();
    EXPECT_EQ(kMovieFolderTitle, title);
  }
}

TEST(ChooseFolderTest, LongPathGrowsASmallBuffer) {
  // The name alone has 78 characters, so the path passes 63 bytes wherever the folder is made.
  TestFolder deep("folder_with_a_name_long_enough_to_pass_the_sixty_three_bytes_of_a_small_buffer",
                  "C:");
  TextBuffer buffer;
  // Guards the test itself: with a larger starting capacity, the path could fit without any
  // growth.
  ASSERT_EQ(63, buffer.Capacity());
  std::string title;
  EXPECT_EQ(1, Browse(buffer, 1, SelectFolder(deep.path, &title)));
  EXPECT_EQ(0, lstrcmpiA(deep.path.c_str(), buffer.Chars())) << buffer.Chars();
  EXPECT_GT(buffer.Capacity(), 63);
}

TEST(ChooseFolderTest, CancelGivesZeroAndKeepsTheBuffer) {
  TextBuffer buffer(kPathCapacity);
  buffer.Assign("before");
  EXPECT_EQ(0, Browse(buffer, 1, [](HWND dialog) { PressButton(dialog, IDCANCEL); }));
  EXPECT_STREQ("before", buffer.Chars());
}

TEST(TrimDriveRootTest, OnlyAThreeByteRootLosesItsBackslash) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // "C:\Movies\" also ends in a backslash but is 10 bytes long, so the ending alone does not
  // decide. "C:" and the empty text check input shorter than a root.
  const Case cases[] = {
      {"C:\\", "C:"}, {"D:\\", "D:"}, {"C:\\a", "C:\\a"},
      {"C:", "C:"},   {"", ""},       {"C:\\Movies\\", "C:\\Movies\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TextBuffer path;
    path.Assign(c.path);
    TrimDriveRoot(path);
    EXPECT_STREQ(c.expected, path.Chars());
  }
}

}  // namespace
