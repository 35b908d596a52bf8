// What the window layer needs of the drawing layer: the backing surfaces of top-level
// windows and device contexts that draw into a part of one.
//
// A surface is a bitmap object; the window layer owns it and deletes it with DeleteObject
// when its window goes. A surface context draws at `offset` in the surface, only inside
// `visible` (the context's own device coordinates); deleting it (DeleteDC) leaves the
// surface alone.
//
// Thread: any (takes the GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/gdi32/RectList.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

HBITMAP CreateSurface(int width, int height, COLORREF fill);
// Gives the surface a new size; what fits of the old picture stays at the top left, the
// rest is `fill`.
void ResizeSurface(HBITMAP surface, int width, int height, COLORREF fill);
HDC CreateSurfaceDC(HBITMAP surface, POINT offset, RectList visible, HWND window);
// The window whose context it is (GetDC, BeginPaint); null for other contexts.
HWND WindowOfDC(HDC hdc);
// The screen's size, which GetDeviceCaps reports.
void SetScreenSize(int width, int height);

}  // namespace lumeno::win32
