// The window system's one lock. Every piece of window-manager state (window records,
// classes, queues, timers, the desktop) is guarded by it, as the user lock guards them on
// Windows. Every entry point takes it; it is released around each call into application
// code (window procedures, hooks, timer procedures) and around each wait, so a window
// procedure may call any window function and other threads are never blocked by a modal
// loop. Before the lock is let go, what other processes see of this one's windows is
// brought up to date (ForeignWindows::Publish), so a window is there for them as soon as a
// call that made it returns.
//
// Thread: any. Re-entrant on one thread (a depth count), never held across a callback.
#pragma once

namespace lumeno::win32 {

class UserLock {
public:
    UserLock();
    ~UserLock();
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

    // Releases the lock completely (whatever the depth) for the scope's life.
    class Released {
    public:
        Released();
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        int depth_;
    };
};

}  // namespace lumeno::win32
