// The program's loop on the real clock, for benchmarks that run the engine: every window
// message, each followed by a unit of engine work, as the program's own loop does.
//
// Thread: the UI thread.
#pragma once

#include <functional>

#include "cef/Cef.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"

namespace lumeno::bench {

// One wait of the thread's loop, ending within about `ms` at the latest. The tick posts
// itself again whenever it runs: a tick already due when the wait begins runs in the
// wait's first step, and without another one pending the wait would sleep for good.
inline void WaitAWhile(win32::TimeMs ms) {
    win32::RunLoop& loop = win32::RunLoop::Current();
    win32::TaskId pending = 0;
    std::function<void()> tick = [&] { pending = loop.PostDelayedTask(ms, [&] { tick(); }); };
    tick();
    loop.WaitForWork(false);
    loop.CancelTask(pending);
}

// Runs the program's loop until `done` or `boundMs` of real time; returns `done()`.
inline bool RunUntil(const std::function<bool()>& done, win32::TimeMs boundMs = 20000) {
    const win32::TimeMs end = win32::Clock::Now() + boundMs;
    while (!done()) {
        if (win32::Clock::Now() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
            cef_do_message_loop_work();
        }
        WaitAWhile(5);
    }
    return true;
}

}  // namespace lumeno::bench
