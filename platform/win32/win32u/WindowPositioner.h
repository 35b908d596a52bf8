// The engine behind SetWindowPos (see WindowPlacement.h for the message order).
// Callers hold the UserLock.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

// The flags Windows adds to WINDOWPOS in WM_WINDOWPOSCHANGED when the client area did not
// change size or did not move.
inline constexpr UINT kNoClientSize = 0x0800;
inline constexpr UINT kNoClientMove = 0x1000;

bool PositionWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

}  // namespace lumeno::win32
