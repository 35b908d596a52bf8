/*
 * Validates timer requests and hands them to the calling thread's queue, all under the UserLock.
 * Both functions change the queue's timers and then call ScheduleTimerWake, so the wake is worked
 * out from the changed set.
 */
#include "win32/win32u/Timers.h"

#include <algorithm>
#include <thread>

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {
// Null passes, because a timer need not have a window. A window without a queue counts as an
// invalid handle and one of another thread as access denied, so a window's timer lands only in its
// own thread's queue.
bool UsableWindow(HWND hWnd) {
    if (hWnd == nullptr) return true;
    Window* w = WindowTable::Instance().Find(hWnd);
    if (w == nullptr || w->queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (w->thread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}
}  // namespace

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc) {
    UserLock lock;
    if (!UsableWindow(hWnd)) return 0;
    // An elapse of 0 becomes 10, and 0xFFFFFFFF becomes 0x7FFFFFFF.
    const UINT interval = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    ThreadQueue& q = ThreadQueue::Current();
    const UINT_PTR result = q.timers.Set(hWnd, idEvent, interval, timerFunc);
    q.ScheduleTimerWake();
    return result;
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent) {
    UserLock lock;
    ThreadQueue& q = ThreadQueue::Current();
    if (!q.timers.Kill(hWnd, idEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q.ScheduleTimerWake();
    return TRUE;
}
