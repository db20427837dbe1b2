/*
 * Fills the quality trackbar, its number and the progressive box from the settings, keeps the
 * number in step while the trackbar moves, and writes the settings back only in Store.
 */
#include "app/JpegSettingsDialog.h"

#include <commctrl.h>

#include <cstdint>

#include "app/AppSettings.h"
#include "resources/resource.h"

namespace {
constexpr int kMinQuality = 1;
constexpr int kMaxQuality = 100;
constexpr int kTicStep = 10;
constexpr int kRedraw = TRUE;
}  // namespace

bool JpegSettingsDialog::OnInitDialog(LRESULT*) {
  quality.AttachDlgItem(Hwnd(), IDC_JPEG_QUALITY);
  quality.SetRange(kMinQuality, kMaxQuality, kRedraw);
  // The range starts at 1, off the tens, so its end gets a tic of its own before 10, 20 and on to
  // 100.
  quality.SetTic(kMinQuality);
  for (int tic = kTicStep; tic <= kMaxQuality; tic += kTicStep) {
    quality.SetTic(tic);
  }
  quality.SetPos(Settings().JPEGQuality, kRedraw);
  // The stored value as it is, even where the trackbar can only show its nearest end.
  SetItemInt(IDC_JPEG_QUALITY_VALUE, Settings().JPEGQuality, FALSE);
  CheckButton(IDC_JPEG_PROGRESSIVE, Settings().Progress ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

bool JpegSettingsDialog::OnHScroll(UINT code, UINT thumb, HWND source) {
  const int position = quality.HandleScroll(code, thumb, source);
  if (position == -1) {
    return false;
  }
  SetItemInt(IDC_JPEG_QUALITY_VALUE, static_cast<UINT>(position), FALSE);
  return true;
}

void JpegSettingsDialog::Store() {
  // Taken from the trackbar, not the number beside it: a stored 0 shows as 0 but becomes 1 here,
  // even if nothing was moved.
  Settings().JPEGQuality = static_cast<uint16_t>(quality.Send(TBM_GETPOS, 0, 0));
  Settings().Progress = IsButtonChecked(IDC_JPEG_PROGRESSIVE) ? 1 : 0;
}
