// Threads: their identity, as window hooks and per-thread tables name threads, and
// sleeping on the layer clock.
//
// Sleep on the virtual clock (tests) moves time forward by the interval, running the
// loop's tasks that fall due on the way at their own times (as RunLoop::AdvanceBy does);
// window messages are not dispatched, as a sleeping Windows thread dispatches none. On the
// real clock it really sleeps.
//
// Thread: any.
#pragma once

#include "win32/WinTypes.h"

// The calling thread's identifier, unique among the process's running threads.
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);
