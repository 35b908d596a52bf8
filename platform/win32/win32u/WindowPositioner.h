// The engine behind SetWindowPos (see WindowPlacement.h for the message order).
// Callers hold the UserLock.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

// The flags Windows adds to WINDOWPOS in WM_WINDOWPOSCHANGED when the client area did not
// change size or did not move.
inline constexpr UINT kNoClientSize = 0x0800;
inline constexpr UINT kNoClientMove = 0x1000;

// SetWindowPos. When nothing changes — no move, no size, no change of z-order, of the
// frame or of visibility — the window gets WM_WINDOWPOSCHANGING but no WM_WINDOWPOSCHANGED.
bool PositionWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// WM_SIZE (of the window's state) and WM_MOVE for its client area, as a window is told its
// size first: children and popups right after WM_CREATE, overlapped windows when first
// shown (Window::needsSize).
void SendSizeAndMove(HWND hwnd);

}  // namespace lumeno::win32
