// The window manager's own way of calling window procedures and sending messages, used by
// every part of the layer. Callers hold the UserLock; it is released while the window
// procedure runs. After any of these calls a Window* may be dangling: look it up again.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

struct Window;

// Calls the window's current procedure on this thread.
LRESULT SendToOwnThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageW: a direct call on the owning thread, a wait for the owner otherwise (on
// another process's window: DesktopLink).
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls `proc` with the lock released.
LRESULT CallProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts to the queue of the window's thread (or the calling thread's for a null window).
bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lumeno::win32
