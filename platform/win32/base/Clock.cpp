/*
 * Now chooses between the steady clock and a stored time by one atomic flag, so readers need no
 * lock.
 */
#include "win32/base/Clock.h"

#include <atomic>
#include <chrono>

namespace lumeno::win32 {
namespace {

std::atomic<bool> virtualInUse{false};
std::atomic<TimeMs> virtualNow{0};

TimeMs SteadyNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TimeMs Clock::Now() { return virtualInUse.load() ? virtualNow.load() : SteadyNow(); }

void Clock::UseVirtual(TimeMs start) {
    // Stored before the flag is set, so a thread that sees the virtual clock on also sees its
    // start.
    virtualNow.store(start);
    virtualInUse.store(true);
}

void Clock::UseReal() { virtualInUse.store(false); }

bool Clock::IsVirtual() { return virtualInUse.load(); }

void Clock::AdvanceVirtual(TimeMs by) {
    if (by > 0) virtualNow.fetch_add(by);
}

}  // namespace lumeno::win32
