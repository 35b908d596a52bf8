// Window timers, on the layer clock (Sleep is kernel32's: Threads.h).
//
// A timer is named by its window and identifier; the same identifier on two windows names
// two timers. Setting a running timer again resets it. Intervals below 10 ms are raised to
// 10 ms. WM_TIMER is made only when the thread's queue holds nothing else (see
// WindowMessages.h); with a TIMERPROC, DispatchMessageW calls it instead of the window
// procedure — only a procedure this thread set for that window and identifier: a WM_TIMER
// whose lParam is anything else is dropped, as Windows does. Destroying a window kills its
// timers.
//
// Thread: the window's own thread; a timer without a window belongs to the calling thread.
#pragma once

#include "win32/WinTypes.h"
#include "win32/user32/WinUserTypes.h"

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);
