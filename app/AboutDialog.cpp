#include "app/AboutDialog.h"

#include <shellapi.h>

#include "resources/resource.h"

// A placeholder until the project has a public page of its own.
const char kHomePageAddress[] = "https://pindarel.example.com/";

namespace {
constexpr const char kOpenVerb[] = "open";
constexpr INT_PTR kEndResult = 1;
}  // namespace

bool AboutDialog::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case IDC_ABOUT_HOMEPAGE:
      // The shell hands the address to the user's browser; the box stays open.
      ShellExecuteA(nullptr, kOpenVerb, kHomePageAddress, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    case IDOK:
    case IDCANCEL:
      End(kEndResult);
      return true;
    default:
      return false;
  }
}
