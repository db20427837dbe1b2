/*
 * Drives the about dialog through the fixture's Run, whose callback acts on the open window, and
 * checks which actions end the dialog and which leave it open.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "app/AboutDialog.h"
#include "app/AppSettings.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/OptionDialogFixture.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/common/MessageBoxAnswerer.h"

namespace {

TEST_F(OptionDialogsTest, AboutDialogEndsWithOkEscAndTheCloseBox) {
  struct EndCase {
    const char* label;
    void (*press)(HWND);
  };
  // The lambda captures nothing, so it converts to the same plain function pointer type as the
  // named helpers.
  const EndCase cases[] = {
      {"OK", [](HWND window) { ClickButton(window, IDOK); }},
      {"Esc", PressEscape},
      {"close box", PressCloseBox},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh dialog for each case, so no case depends on how the one before it was closed.
    AboutDialog dialog;
    const INT_PTR result = Run(dialog, IDD_ABOUT, [&](HWND window) { c.press(window); });
    EXPECT_EQ(1, result);
  }
}

TEST_F(OptionDialogsTest, AboutHomePageButtonLeavesTheDialogOpen) {
  // A search from the end limited to position 0 can match only at the very start, which makes this
  // a prefix test.
  EXPECT_EQ(0u, std::string(kHomePageAddress).rfind("https://", 0)) << kHomePageAddress;
  AboutDialog dialog;
  std::vector<MessageBoxSeen> boxes;
  const INT_PTR result = Run(dialog, IDD_ABOUT, [&](HWND window) {
    // The about box's unnamed statics would look like a message box to the answerer.
    ShowWindow(window, SW_HIDE);
    MessageBoxAnswerer answerer(IDOK);
    ClickButton(window, IDC_ABOUT_HOMEPAGE);
    // Kept outside the callback, so that the boxes can be reported after the dialog has ended.
    boxes = answerer.Stop();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(window, dialog.Hwnd()) << "the about box is still running";
    ShowWindow(window, SW_SHOW);
    ClickButton(window, IDOK);
  });
  EXPECT_EQ(1, result);
  // A failure of the shell to open the page is not reported.
  for (const MessageBoxSeen& box : boxes)
    ADD_FAILURE() << "unexpected box: [" << box.caption << "] " << box.text;
}

}  // namespace
