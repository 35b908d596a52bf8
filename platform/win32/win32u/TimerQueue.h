// The timers of one thread, per (window, identifier), ordered by due time.
//
// Setting a running timer again resets it (new interval, due a full interval from now).
// A due timer yields one WM_TIMER when the queue is otherwise empty; expirations missed
// meanwhile collapse into that one message, and the next one is due an interval after the
// expiry (or after the retrieval, when that is later).
//
// Thread: owned by a ThreadQueue, guarded by the UserLock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"
#include "win32/user32/WinUserTypes.h"

namespace lumeno::win32 {

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TimeMs interval = 0;
    TimeMs due = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t serial = 0;
};

class TimerQueue {
public:
    // Starts or resets the timer; for a null window 0 asks for a new identifier.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, TimeMs interval, TIMERPROC proc);
    bool Kill(HWND hwnd, UINT_PTR id);
    // Whether the timer of that window (null: the thread) and identifier runs `proc`.
    bool Runs(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;
    void KillAllOf(HWND hwnd);
    // The earliest due timer whose window passes `accepts`; with `remove` its next expiry
    // is scheduled.
    template <typename Accept>
    std::optional<Timer> TakeDue(TimeMs now, Accept&& accepts, bool remove);
    // Due time of the earliest timer, or -1.
    TimeMs NextDue() const;

private:
    using Key = std::pair<std::uint32_t, UINT_PTR>;
    using Order = std::tuple<TimeMs, std::uint64_t, Key>;
    void Reschedule(Timer& timer, TimeMs now);

    std::map<Key, Timer> timers_;
    std::set<Order> order_;
    std::uint64_t nextSerial_ = 1;
    UINT_PTR nextThreadTimerId_ = 1;
};

template <typename Accept>
std::optional<Timer> TimerQueue::TakeDue(TimeMs now, Accept&& accepts, bool remove) {
    for (const auto& [due, serial, key] : order_) {
        if (due > now) break;
        Timer& timer = timers_.at(key);
        if (!accepts(timer.hwnd)) continue;
        Timer found = timer;
        if (remove) Reschedule(timer, now);
        return found;
    }
    return std::nullopt;
}

}  // namespace lumeno::win32
