// The non-client area the styles imply: frame thickness, caption and menu bar, as
// AdjustWindowRectEx, the default WM_NCCALCSIZE and WM_NCHITTEST and the default
// tracking limits compute them.
//
// Frame: a sizing frame (WS_THICKFRAME) is SM_CXFRAME × SM_CYFRAME thick; otherwise a dialog
// frame (WS_DLGFRAME, or WS_EX_DLGMODALFRAME) is SM_CXDLGFRAME thick; otherwise a border
// (WS_BORDER, or any overlapped window) is SM_CXBORDER thick. WS_EX_CLIENTEDGE adds
// SM_CXEDGE. A caption (WS_CAPTION) adds SM_CYCAPTION (SM_CYSMCAPTION for tool windows) at
// the top, a menu bar SM_CYMENU below it.
//
// Thread: guarded by the UserLock.
#pragma once

#include "win32/user32/WindowMessages.h"

namespace lumeno::win32 {

struct Window;

// Thickness of the non-client area on each side (left, top, right, bottom).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menuBar);
// Thickness of the frame alone on each side (what a maximised window puts off screen).
SIZE FrameThickness(DWORD style, DWORD exStyle);
bool HasMenuBar(const Window* window);
// The client rectangle the default WM_NCCALCSIZE gives for a window rectangle.
RECT DefaultClientRect(const Window* window, const RECT& windowRect);
// The default WM_NCHITTEST answer for a point in screen coordinates.
LRESULT DefaultHitTest(const Window* window, POINT screen);
// Whether Windows asks this window WM_GETMINMAXINFO (sizable or overlapped windows).
bool AsksMinMaxInfo(DWORD style);
// The defaults the default procedure leaves in MINMAXINFO.
MINMAXINFO DefaultMinMaxInfo(const Window* window);
// Sends WM_GETMINMAXINFO and returns the answer (defaults for windows not asked).
MINMAXINFO QueryMinMaxInfo(HWND hwnd);

}  // namespace lumeno::win32
