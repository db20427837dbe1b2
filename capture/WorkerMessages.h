#pragma once
#include <windows.h>

#include <cstdint>

// What the capture worker posts to the preview window, in this order for one movie:
// WM_SHEET_READY once the black sheet exists (wParam width, lParam height), then for every row
// WM_SHEET_ROW (wParam the row's top in sheet pixels) and for every cell WM_SHEET_CELL (after
// which the worker waits until the job's cellPainted event is signalled, 50 ms at most), and
// last WM_JOB_FINISHED (wParam 1 when the sheet was saved, else 0; lParam 0).
constexpr UINT WM_JOB_FINISHED = WM_USER + 1;
constexpr UINT WM_SHEET_READY = WM_USER + 2;
constexpr UINT WM_SHEET_ROW = WM_USER + 3;
constexpr UINT WM_SHEET_CELL = WM_USER + 4;

// Values of the stop request the worker tests before every cell.
constexpr uint8_t kRunGoesOn = 0;
constexpr uint8_t kStopCurrentMovie = 1;
constexpr uint8_t kStopAll = 2;
