/*
 * Attaches the combo box wrapper to real controls by dialog item id and checks the outcome,
 * reading the stored texts back from the control itself.
 */
#include "ui/controls/ComboBoxCtl.h"

#include <windows.h>

#include "gtest/gtest.h"
#include "tests/ui/controls/ControlsTestSupport.h"

namespace {

const int kComboId = 1025;

class ComboBoxCtlTest : public HostWindowTest {};

TEST_F(ComboBoxCtlTest, ComboBoxKeepsTheOrderOfAddedTexts) {
  HWND made =
      CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 150, 200,
                      host.Hwnd(), reinterpret_cast<HMENU>(kComboId), nullptr, nullptr);
  ASSERT_TRUE(made);
  ComboBoxCtl combo;
  combo.AttachDlgItem(host.Hwnd(), kComboId);
  ASSERT_EQ(made, combo.Hwnd());

  // "なし", "セピア", "グレー", "ネガ", then two ASCII entries: an unsorted list keeps this order.
  const char* texts[] = {"なし", "セピア", "グレー", "ネガ", "zeta", "Alpha"};
  // Without CBS_SORT the control appends, so the index returned for each text equals the loop
  // counter.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(i, combo.AddString(texts[i]));
  ASSERT_EQ(6, combo.Send(CB_GETCOUNT, 0, 0));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    char got[64] = {};
    SendMessageA(made, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(got));
    EXPECT_STREQ(texts[i], got);
  }
}

TEST_F(ComboBoxCtlTest, AttachToMissingItemLeavesNoHandle) {
  ComboBoxCtl combo;
  // No child of the host has this id, so the lookup finds no window and the wrapper is left with
  // null.
  combo.AttachDlgItem(host.Hwnd(), kComboId + 1);
  EXPECT_EQ(nullptr, combo.Hwnd());
}

}  // namespace
