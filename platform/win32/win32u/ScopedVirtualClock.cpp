/*
 * Leaves the desktop before time turns virtual and rejoins it after the real clock returns, so the
 * two never overlap.
 */
#include "win32/win32u/ScopedVirtualClock.h"

#include "win32/win32u/ForeignWindows.h"

namespace lumeno::win32 {

ScopedVirtualClock::ScopedVirtualClock(TimeMs startMs) {
    ForeignWindows::StayOffDesktop(true);
    Clock::UseVirtual(startMs);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    Clock::UseReal();
    ForeignWindows::StayOffDesktop(false);
}

}  // namespace lumeno::win32
