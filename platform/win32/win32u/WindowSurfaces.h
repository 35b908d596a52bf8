// The backing surfaces of top-level windows and the contexts that draw into them (see
// WindowDC.h). A surface is made on first use, follows its window's size, starts white,
// and goes with the window.
//
// Thread: callers hold the UserLock.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct Window;

// The surface of a top-level window at the window's current size.
HBITMAP SurfaceOf(Window* topLevel);
// A context on the window's client area (or whole window), limited to `paintArea`
// (client coordinates) when given.
HDC MakeWindowContext(Window* window, bool wholeWindow, const RECT* paintArea);

}  // namespace lumeno::win32
