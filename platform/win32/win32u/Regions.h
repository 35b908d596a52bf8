// Window regions (the regions themselves: win32/gdi32/Regions.h).
//
// SetWindowRgn gives the region (window coordinates) to the window, which owns it from
// then on: the caller must not use or delete it again; the window deletes it when another
// region replaces it or the window is destroyed. Outside its region a window is neither
// drawn nor hit by the mouse. A null region removes the window's region.
//
// Thread: any (SetWindowRgn: the window's own thread).
#pragma once

#include "win32/WinTypes.h"
#include "win32/gdi32/Regions.h"
#include "win32/user32/WinUserTypes.h"

// Fills `region` with a copy of the window's region; ERROR_REGION when it has none.
int GetWindowRgn(HWND hWnd, HRGN region);
int SetWindowRgn(HWND hWnd, HRGN region, BOOL redraw);
