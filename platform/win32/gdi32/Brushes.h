// Solid brushes and pens. A pen of width 0 or 1 draws lines one pixel wide; a wider pen
// draws them that many logical units wide, centred on the line.
//
// Thread: any (GdiLock).
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

HBRUSH CreateSolidBrush(COLORREF color);
// Styles other than PS_SOLID and PS_NULL are drawn solid.
HPEN CreatePen(int style, int width, COLORREF color);
