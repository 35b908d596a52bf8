// The scripted engine's pending work, on the layer clock: each item runs once, when it is
// due, in due order (ties in posting order). The queue keeps one delayed task on the UI
// thread's run loop for its earliest item, so the loop wakes for engine work by itself;
// RunDue (cef_do_message_loop_work) runs whatever is due as well.
//
// Thread: the UI thread only. Items may post further items and may call RunDue again
// (a handler that sleeps on the virtual clock does); each item is taken off the queue
// before it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::scripted {

class ScriptedWorkQueue {
public:
    ScriptedWorkQueue();
    // Drops every item and the run-loop task.
    ~ScriptedWorkQueue();

    void Post(win32::TimeMs delayMs, std::function<void()> work);
    void RunDue();
    // Drops every item without running it.
    void Clear();

    ScriptedWorkQueue(const ScriptedWorkQueue&) = delete;
    ScriptedWorkQueue& operator=(const ScriptedWorkQueue&) = delete;

private:
    // Keeps the run-loop task at the earliest item's due time.
    void ScheduleWake();

    win32::RunLoop& loop_;
    std::map<std::pair<win32::TimeMs, std::uint64_t>, std::function<void()>> items_;
    std::uint64_t nextSequence_ = 0;
    win32::TaskId wakeTask_ = 0;
    win32::TimeMs wakeDue_ = -1;
};

}  // namespace lumeno::cef::scripted
