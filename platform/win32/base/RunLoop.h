// The UI thread's run loop: the one place where the thread waits.
//
// Anatomy of one wait (RunLoop::WaitForWork):
//   1. run every task already due (posted tasks, then delayed tasks whose time has come,
//      in due order, ties in posting order);
//   2. if a task ran, or the caller has work of its own (a queued window message), return
//      at once: what ran may be what the caller waits for;
//   3. otherwise sleep in one poll() over the wake pipe and every watched fd, until the
//      earliest delayed task is due, an fd is ready, or another thread wakes the loop;
//      ready fds run their callbacks, then the loop returns to the caller.
// On the virtual clock (tests) step 3 never waits for time to pass: when nothing is ready,
// time jumps to the earliest delayed task (fast-forward), which then runs. A loop with no
// delayed task, no ready fd and no waker sleeps for good, as a Windows thread would.
//
// The window layer's message queue (GetMessage, PeekMessage, timers, WM_PAINT) is built on
// this loop; lower layers (the engine's pipe, sockets, other processes) use WatchFd and
// PostTask to turn readiness into work on the UI thread.
//
// Thread: one RunLoop per thread that uses it, reached with RunLoop::Current(). Every call
// except Wake() must be made on the loop's own thread. Callbacks run on that thread, never
// re-entrantly from inside another call of this class except WaitForWork/RunUntilIdle.
#pragma once

#include <cstdint>
#include <functional>

#include "win32/base/Clock.h"

namespace lumeno::win32 {

enum class FdEvents : unsigned {
    None = 0,
    Readable = 1,
    Writable = 2,
    // Hang-up or error: always reported, whatever was asked for.
    Closed = 4,
};
constexpr FdEvents operator|(FdEvents a, FdEvents b) {
    return static_cast<FdEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Any(FdEvents set, FdEvents bits) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(bits)) != 0;
}

using TaskId = std::uint64_t;
using WatchId = std::uint64_t;

class RunLoop {
public:
    // The calling thread's loop, made on first use.
    static RunLoop& Current();

    // Runs `task` on this loop's thread at the next wait (or after `delayMs` on the clock).
    // Returns an id for CancelTask; ids are never 0 and never reused.
    TaskId PostTask(std::function<void()> task);
    TaskId PostDelayedTask(TimeMs delayMs, std::function<void()> task);
    // Cancelling an unknown, finished or already cancelled task does nothing.
    void CancelTask(TaskId id);

    // Calls `onReady` with the events that happened while `fd` is ready for any of `events`.
    // The fd stays the caller's; unwatch before closing it. Changing the interest set of
    // a watched fd: UpdateWatch. Unwatching from inside the callback is allowed. Readiness
    // is level-triggered: a callback must consume it (read, write, unwatch) or it is
    // called again at once.
    WatchId WatchFd(int fd, FdEvents events, std::function<void(FdEvents)> onReady);
    void UpdateWatch(WatchId id, FdEvents events);
    void UnwatchFd(WatchId id);

    // Waits as described above. `hasOwnWork` tells the loop that the caller has queued
    // work, so it must not sleep. Returns after at least one round of steps 1-3.
    void WaitForWork(bool hasOwnWork);

    // Any thread: makes a sleeping WaitForWork return.
    void Wake();

    // Tests: runs tasks and ready fds, without sleeping, until nothing is due now.
    void RunUntilIdle();
    // Tests, virtual clock only: moves time forward by `ms`, running every delayed task
    // at its own due time on the way, in order.
    void AdvanceBy(TimeMs ms);
    // The due time of the earliest delayed task, or -1 when there is none.
    TimeMs NextDueTime() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

private:
    RunLoop();
    struct State;
    State* state_;
};

}  // namespace lumeno::win32
