#pragma once
#include <windows.h>

// What the preview window sends to the run's relay (RunEventRelay), which hands it to run control
// on the same thread: WM_RUN_STOP (wParam a StopRequest) for its stop commands, WM_PREVIEW_GONE
// as it goes. A relay that is gone takes nothing.
constexpr UINT WM_RUN_STOP = WM_USER + 6;
constexpr UINT WM_PREVIEW_GONE = WM_USER + 7;
