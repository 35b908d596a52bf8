// Device contexts of windows. GetDC draws in the window's client area, GetWindowDC in the
// whole window (frame included); both draw into the backing surface of the window's
// top-level window, which keeps the picture as a compositing desktop does, and leave out
// the window's visible children and what lies outside its region and its ancestors'
// client areas. ReleaseDC frees the context. GetDC(nullptr) is a screen context that
// answers GetDeviceCaps and draws nowhere.
//
// Thread: the window's own thread.
#pragma once

#include "win32/WinTypes.h"

HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
