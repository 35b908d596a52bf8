// The modal loop of a mouse-driven move or resize (WM_SYSCOMMAND SC_MOVE / SC_SIZE).
//
// It runs only while the desktop's left button is held when it starts. It captures the
// mouse for the window, takes the tracking limits from WM_GETMINMAXINFO, sends
// WM_ENTERSIZEMOVE, then pumps the thread's messages: mouse moves of the captured window
// move the chosen edges (or the whole window) by the cursor's travel, held to the limits;
// WM_MOVING / WM_SIZING let the window change the proposed rectangle; then the window is
// moved (without activation or z-order change). The loop ends at the button's release,
// when the capture is taken away, when the window is destroyed or at WM_QUIT (which is
// posted again); it releases the capture and sends WM_EXITSIZEMOVE.
//
// Thread: the window's own; called with the UserLock held; dispatches other messages.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

// `edge` is 0 for a move, or a WMSZ_ value for a resize.
void RunMoveSizeLoop(HWND hwnd, WPARAM edge);

}  // namespace lumeno::win32
