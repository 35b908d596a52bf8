/*
 * Answers programs' questions about the mouse from state kept in Desktop. A single field,
 * leaveTracked, holds the pending leave request, so a new request replaces one made for another
 * window.
 */
#include "win32/win32u/MouseInput.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/InputRouter.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e) {
    UserLock lock;
    if (e == nullptr || e->cbSize != sizeof(TRACKMOUSEEVENT) ||
        (e->dwFlags & ~(TME_LEAVE | TME_CANCEL | TME_QUERY)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Desktop& d = Desktop::Instance();
    // Handled before the window lookup, because for a query hwndTrack is output and may hold
    // anything on entry.
    if (e->dwFlags & TME_QUERY) {
        const bool tracking = d.leaveTracked != nullptr;
        e->dwFlags = tracking ? TME_LEAVE : 0;
        e->hwndTrack = d.leaveTracked;
        return TRUE;
    }
    if (WindowTable::Instance().Find(e->hwndTrack) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(e->dwFlags & TME_LEAVE)) return TRUE;
    if (e->dwFlags & TME_CANCEL) {
        // Cancelling for a window that is not the tracked one leaves the other's request alone and
        // still succeeds.
        if (d.leaveTracked == e->hwndTrack) d.leaveTracked = nullptr;
        return TRUE;
    }
    d.leaveTracked = e->hwndTrack;
    // The cursor may already be outside the window, with no later move to reveal it.
    InputRouter::Instance().CheckLeave();
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    UserLock lock;
    *point = Desktop::Instance().cursor;
    return TRUE;
}
