// Test time. While a ScopedVirtualClock lives, the layer's clock is virtual (Clock.h),
// starting at `startMs`, and the process stays off the desktop
// (ForeignWindows::StayOffDesktop): other processes do not share its time, and a unit test
// must not meet them. Its end brings back the real clock and lets the process join the
// desktop again.
//
// Thread: the test's main thread; one at a time (they do not nest).
#pragma once

#include "win32/base/Clock.h"

namespace lumeno::win32 {

class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(TimeMs startMs = 0);
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

}  // namespace lumeno::win32
