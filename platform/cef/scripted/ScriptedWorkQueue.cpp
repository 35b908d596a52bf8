/*
 * Keeps work in a map ordered by due time and then posting number, and has the run loop wake it
 * for the earliest entry. Post and RunDue both end in ScheduleWake, which replaces the wake task
 * only when the earliest due time has changed. Clear drops the work and the wake task together,
 * because that task holds a pointer to the queue.
 */
#include "cef/scripted/ScriptedWorkQueue.h"

#include <algorithm>

namespace lumeno::cef::scripted {

using win32::Clock;
using win32::TimeMs;

ScriptedWorkQueue::ScriptedWorkQueue() : loop_(win32::RunLoop::Current()) {}

ScriptedWorkQueue::~ScriptedWorkQueue() { Clear(); }

void ScriptedWorkQueue::Post(TimeMs delayMs, std::function<void()> work) {
    items_.emplace(std::make_pair(Clock::Now() + std::max<TimeMs>(delayMs, 0), nextSequence_++),
                   std::move(work));
    ScheduleWake();
}

void ScriptedWorkQueue::RunDue() {
    while (!items_.empty() && items_.begin()->first.first <= Clock::Now()) {
        auto node = items_.extract(items_.begin());
        node.mapped()();
    }
    ScheduleWake();
}

void ScriptedWorkQueue::Clear() {
    // Items may hold the last references to engine objects: destroy them after the
    // queue is already empty.
    auto items = std::move(items_);
    items_.clear();
    items.clear();
    if (wakeTask_) loop_.CancelTask(wakeTask_);
    wakeTask_ = 0;
    wakeDue_ = -1;
}

void ScriptedWorkQueue::ScheduleWake() {
    const TimeMs due = items_.empty() ? -1 : items_.begin()->first.first;
    if (due == wakeDue_) return;
    if (wakeTask_) loop_.CancelTask(wakeTask_);
    wakeTask_ = 0;
    wakeDue_ = due;
    if (due == -1) return;
    wakeTask_ = loop_.PostDelayedTask(due - Clock::Now(), [this] {
        // This task is already running, so its id must not be cancelled later. Forgetting the due
        // time as well lets RunDue's ScheduleWake post a new task even for the same time.
        wakeTask_ = 0;
        wakeDue_ = -1;
        RunDue();
    });
}

}  // namespace lumeno::cef::scripted
