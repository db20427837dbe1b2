#pragma once
#include <windows.h>

// What the preview window posts to itself from the worker's thread, as the worker tells it of
// its progress, so that the window handles everything on its own thread:
// WM_SHEET_READY (wParam width, lParam height), WM_SHEET_ROW (wParam the row's top in sheet
// pixels), WM_SHEET_CELL, WM_ASK_OVERWRITE (the question, answered through an event) and last
// WM_JOB_FINISHED (wParam 1 when the sheet was saved, else 0).
constexpr UINT WM_JOB_FINISHED = WM_USER + 1;
constexpr UINT WM_SHEET_READY = WM_USER + 2;
constexpr UINT WM_SHEET_ROW = WM_USER + 3;
constexpr UINT WM_SHEET_CELL = WM_USER + 4;
constexpr UINT WM_ASK_OVERWRITE = WM_USER + 5;
