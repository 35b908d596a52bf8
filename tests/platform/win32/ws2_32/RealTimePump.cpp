/*
 * Moves the virtual clock along with the steady clock and tests the caller's condition after each
 * step.
 */
#include "RealTimePump.h"

#include <algorithm>
#include <thread>

#include "win32/base/Clock.h"

namespace lumeno::win32::testing {

bool PumpUntil(DesktopControl& desktop, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    const TimeMs virtualStart = Clock::Now();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Virtual time may already be ahead, and must not run backwards: start 1000, elapsed 7 and
        // now 1010 give -3, clamped to 0.
        desktop.AdvanceBy(std::max<TimeMs>(0, virtualStart + elapsed.count() - Clock::Now()));
        if (done()) return true;
        if (elapsed >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace lumeno::win32::testing
