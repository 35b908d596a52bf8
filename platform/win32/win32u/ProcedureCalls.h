// Calls into window procedures, the one way the window manager runs a procedure of the
// program. Callers hold the UserLock; it is released while the procedure runs. After a
// call a Window* may be dangling: look it up again.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

// Calls `proc` with the lock released.
LRESULT CallProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's current procedure on this thread; 0 for a window that is gone.
LRESULT SendToOwnThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lumeno::win32
