// The layer's one clock. Every timing in the platform — timers, Sleep, GetTickCount, the
// engine's and the sockets' time limits — reads this clock, so that tests can run on
// virtual time and stay exact and fast.
//
// Thread: any thread may read it; only the UI thread (or a test) switches or advances it.
#pragma once

#include <cstdint>

namespace lumeno::win32 {

// Milliseconds since an arbitrary origin; never goes backwards.
using TimeMs = std::int64_t;

class Clock {
public:
    // The monotonic system clock, or the virtual time while the virtual clock is in use.
    static TimeMs Now();

    // Switches the layer to a virtual clock that stands still at `start` until advanced.
    // Tests use ScopedVirtualClock (win32u), which also keeps them off the desktop.
    static void UseVirtual(TimeMs start = 0);
    // Back to the monotonic system clock (the program always runs on it).
    static void UseReal();
    static bool IsVirtual();

    // Moves virtual time forward by `by` (>= 0) milliseconds. Only the run loop's test
    // driver and Sleep call it, so that timers due on the way fire in order.
    static void AdvanceVirtual(TimeMs by);
};

}  // namespace lumeno::win32
