#pragma once
#include <windows.h>

#include <functional>

#include "app/AppSettings.h"
#include "gtest/gtest.h"
#include "tests/app/SettingsTestSupport.h"
#include "ui/window/Dialog.h"

// The option dialogs run with the real main dialog window as owner, as the program runs them,
// on a settings block of the test's own.
class OptionDialogsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(main.Open()); }

  INT_PTR Run(Dialog& dialog, int templateId, const std::function<void(HWND)>& script) {
    bool ran = false;
    const INT_PTR result = RunModal(dialog, templateId, main.Hwnd(), script, &ran);
    EXPECT_TRUE(ran) << "dialog " << templateId << " did not come up";
    return result;
  }

  AppSettingsBlock settings;
  MainTemplateDialog main;
};
