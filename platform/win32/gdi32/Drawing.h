// Lines, filled rectangles and the clip region.
//
// Lines: LineTo and Polyline draw with the selected pen from the current position (the
// first point) and leave out the last pixel of each line, as Windows does; LineTo moves
// the current position to its end, Polyline leaves it alone. FillRect fills left/top
// inclusive, right/bottom exclusive; its brush may be a system colour index + 1.
// FrameRect draws a one-unit border inside the rectangle. The clip region is in logical
// units when set and kept in device units; GetClipBox gives the bounds of where drawing
// lands (visible part and clip region) in logical units.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Results: ERROR_REGION (0), NULLREGION, SIMPLEREGION, COMPLEXREGION.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);
