// Rectangle regions and window regions.
//
// SetWindowRgn gives the region (window coordinates) to the window, which owns it from
// then on: the caller must not use or delete it again; the window deletes it when another
// region replaces it or the window is destroyed. Outside its region a window is neither
// drawn nor hit by the mouse. A null region removes the window's region.
//
// Thread: any (SetWindowRgn: the window's own thread).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr int ERROR_REGION = 0;  // the GDI result "ERROR"
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
// Fills `region` with a copy of the window's region; ERROR_REGION when it has none.
int GetWindowRgn(HWND hWnd, HRGN region);
int SetWindowRgn(HWND hWnd, HRGN region, BOOL redraw);
BOOL DeleteObject(HGDIOBJ object);
