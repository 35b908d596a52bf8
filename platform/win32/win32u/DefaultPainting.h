// What the default window procedure paints: the background (WM_ERASEBKGND, with the
// class's brush) and the non-client area (WM_NCPAINT): the frame in the 3-D face colour
// with a one-pixel outline, and the caption with the window's text, as Windows 10 draws
// them.
//
// Thread: the window's own thread; callers hold the UserLock.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct Window;

// Returns whether the background was erased (the class has a brush).
bool EraseBackground(const Window* window, HDC hdc);
void PaintNonClient(Window* window);

}  // namespace lumeno::win32
