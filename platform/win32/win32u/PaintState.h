// The update areas of windows (see Painting.h). Callers hold the UserLock.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct Window;

// Adds `rect` (client coordinates; null for the whole client area) to the update area.
void InvalidateArea(Window* window, const RECT* rect, bool erase, bool frame, bool children);
// Removes `rect` (null: everything) from the update area; the area is kept as a bounding
// rectangle, so only a rectangle that covers it empties it.
void ValidateArea(Window* window, const RECT* rect, bool children);
// Sends the pending WM_NCPAINT and WM_ERASEBKGND now (a window that has just appeared).
void PaintFrameAndBackground(HWND hwnd);

}  // namespace lumeno::win32
