#pragma once
#include <windows.h>

class TextBuffer;

// The worker thread's body: turns the current movie (the main dialog's input, or the
// BatchQueue entry of a folder run) into one contact sheet in SheetImage, saves it, and posts
// WM_JOB_FINISHED to the preview window, wParam 1 only when the sheet was saved. Started by run
// control with _beginthread (default stack, no argument); the argument is not used.
void __cdecl CaptureWorker(void* unused);

// The warning for a RenderFile result other than S_OK: "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです" for
// VFW_E_UNSUPPORTED_STREAM, else "DirectShow error 0x%x" with the code.
void DescribeRenderFailure(HRESULT result, TextBuffer& text);
