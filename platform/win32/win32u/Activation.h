// The active (foreground) window, the focus and the mouse capture, one each for the
// desktop.
//
// Activating a top-level window brings it to the front of its band and sends, to the
// window losing the activation, WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE), then
// WM_KILLFOCUS when it had the focus; to the new one WM_NCACTIVATE(TRUE), WM_ACTIVATE
// (whose default handling sets the focus, WM_SETFOCUS). When the active window is hidden,
// minimised or destroyed, the next visible top-level window that takes activation is
// activated. Windows with WS_EX_NOACTIVATE are not activated by clicks or by that
// hand-over, only by explicit calls.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"

BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// WM_CAPTURECHANGED goes to the window that loses the capture.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The flash is recorded for the control interface. Returns whether the window was active.
BOOL FlashWindow(HWND hWnd, BOOL invert);
