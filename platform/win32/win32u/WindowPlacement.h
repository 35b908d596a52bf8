// Where windows are: rectangles, positions, z-order and show states.
//
// SetWindowPos is the one mover: MoveWindow, ShowWindow, the move/size tracking and
// EndDeferWindowPos all go through it. Its messages, in order: WM_WINDOWPOSCHANGING (the
// default procedure sends WM_GETMINMAXINFO and holds the size to the tracking limits for
// sizable and overlapped windows), WM_NCCALCSIZE when the size or the frame changes,
// then activation when asked for, WM_NCPAINT and WM_ERASEBKGND when the window appears,
// WM_WINDOWPOSCHANGED (from which the default procedure sends WM_MOVE and WM_SIZE when
// the client area moved or changed size).
//
// Minimised windows sit at (-32000, -32000) with the size SM_CXMINIMIZED × SM_CYMINIMIZED
// and an empty client area; maximised windows fill the work area with their sizing frame
// outside it. The rectangle a restore goes back to is kept per window.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/PlacementFlags.h"

BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL GetClientRect(HWND hWnd, LPRECT rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hWnd, int cmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL BringWindowToTop(HWND hWnd);

// Deferred positioning: the positions are collected and applied by EndDeferWindowPos, one
// SetWindowPos per window in the order given. The handle is freed by EndDeferWindowPos.
struct HDWP__;
using HDWP = HDWP__*;
HDWP BeginDeferWindowPos(int numWindows);
HDWP DeferWindowPos(HDWP info, HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags);
BOOL EndDeferWindowPos(HDWP info);
