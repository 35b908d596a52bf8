/*
 * Keeps a thread's timers in two containers: `timers_` finds one by window and identifier,
 * `order_` sorts them by due time and then serial. An order entry is found by its exact values, so
 * it must be erased before the timer's due time or serial changes.
 */
#include "win32/win32u/TimerQueue.h"

#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {

UINT_PTR TimerQueue::Set(HWND hwnd, UINT_PTR id, TimeMs interval, TIMERPROC proc) {
    // Without a window, an identifier is kept only if it names a running thread timer; otherwise
    // the next free number replaces it.
    if (hwnd == nullptr && (id == 0 || timers_.count({0, id}) == 0)) {
        while (timers_.count({0, nextThreadTimerId_}) != 0) ++nextThreadTimerId_;
        id = nextThreadTimerId_++;
    }
    const Key key{HandleValue(hwnd), id};
    auto it = timers_.find(key);
    if (it != timers_.end()) order_.erase({it->second.due, it->second.serial, key});
    Timer& timer = timers_[key];
    timer = Timer{hwnd, id, interval, Clock::Now() + interval, proc, nextSerial_++};
    order_.insert({timer.due, timer.serial, key});
    return hwnd == nullptr ? id : 1;
}

bool TimerQueue::Kill(HWND hwnd, UINT_PTR id) {
    auto it = timers_.find({HandleValue(hwnd), id});
    if (it == timers_.end()) return false;
    order_.erase({it->second.due, it->second.serial, it->first});
    timers_.erase(it);
    return true;
}

bool TimerQueue::Runs(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    const auto it = timers_.find({HandleValue(hwnd), id});
    return it != timers_.end() && it->second.proc == proc;
}

void TimerQueue::KillAllOf(HWND hwnd) {
    const std::uint32_t value = HandleValue(hwnd);
    // Keys sort by window first, so one window's timers lie side by side starting here.
    for (auto it = timers_.lower_bound({value, 0});
         it != timers_.end() && it->first.first == value;) {
        order_.erase({it->second.due, it->second.serial, it->first});
        it = timers_.erase(it);
    }
}

TimeMs TimerQueue::NextDue() const { return order_.empty() ? -1 : std::get<0>(*order_.begin()); }

void TimerQueue::Reschedule(Timer& timer, TimeMs now) {
    const Key key{HandleValue(timer.hwnd), timer.id};
    order_.erase({timer.due, timer.serial, key});
    timer.due += timer.interval;
    // With due 100 and interval 10, a call at 105 gives 110; at 125 that is already past, so the
    // next expiry is 135.
    if (timer.due <= now) timer.due = now + timer.interval;
    timer.serial = nextSerial_++;
    order_.insert({timer.due, timer.serial, key});
}

}  // namespace lumeno::win32
