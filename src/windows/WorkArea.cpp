/*
 * Measures the desktop and taskbar afresh at each call.
 */
#include "windows/WorkArea.h"

void GetWorkArea(LPRECT rect) {
    ::GetWindowRect(::GetDesktopWindow(), rect);
    HWND taskbar = ::FindWindowW(u"Shell_TrayWnd", u"");
    if (taskbar == nullptr) return;
    RECT bar{};
    ::GetWindowRect(taskbar, &bar);
    // A bottom bar at 1040 passes; a right-hand bar starting at 0 falls through.
    if (bar.top > rect->top) {
        rect->bottom = bar.top;
    } else if (bar.bottom >= rect->bottom && bar.right >= rect->right) {
        rect->right = bar.left;
    }
}
