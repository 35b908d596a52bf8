// The window manager's own way of sending and posting messages, used by every part of the
// layer (the calls into procedures are in ProcedureCalls.h). Callers hold the UserLock;
// it is released while the window procedure runs. After any of these calls a Window* may
// be dangling: look it up again.
#pragma once

#include <optional>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/win32u/ProcedureCalls.h"

namespace lumeno::win32 {

struct Window;

// SendMessageW: a direct call on the owning thread, a wait for the owner otherwise (on
// another process's window: ForeignWindows).
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageTimeoutW's send: as Send, but a window of another process that has not
// answered within `limitMs` gives nullopt (ERROR_TIMEOUT), as does any failure (its error
// set). The limit bounds waits for other processes only: a window of this process is sent
// to as Send does.
std::optional<LRESULT> SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  TimeMs limitMs);
// Posts to the queue of the window's thread (or the calling thread's for a null window).
bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lumeno::win32
