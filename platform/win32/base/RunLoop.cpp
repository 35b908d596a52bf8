/*
 * Runs queued tasks, timed tasks and file descriptor callbacks on one thread. WaitForWork is a
 * single turn: it runs what is ready, and sleeps in poll only when no task ran and none is
 * waiting. State has no lock, so posting, cancelling and watching belong to the loop's thread,
 * while Wake touches just the eventfd and may come from another. RunUntilIdle and AdvanceBy drive
 * the same steps without sleeping, for virtual time.
 */
#include "win32/base/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumeno::win32 {
namespace {

struct DueEntry {
    TimeMs due;
    TaskId id;  // ids grow, so they also order tasks posted for the same time
    // With std::greater the queue keeps the earliest entry on top: due 50 id 3, then due 50 id 4,
    // then due 60 id 1.
    bool operator>(const DueEntry& o) const { return due != o.due ? due > o.due : id > o.id; }
};

struct Watch {
    int fd;
    FdEvents events;
    std::function<void(FdEvents)> onReady;
};

short ToPollEvents(FdEvents events) {
    short bits = 0;
    if (Any(events, FdEvents::Readable)) bits |= POLLIN;
    if (Any(events, FdEvents::Writable)) bits |= POLLOUT;
    return bits;
}

FdEvents FromPollEvents(short revents) {
    FdEvents events = FdEvents::None;
    if (revents & POLLIN) events = events | FdEvents::Readable;
    if (revents & POLLOUT) events = events | FdEvents::Writable;
    // poll reports these three unasked, so a watch with no requested events still hears of them.
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) events = events | FdEvents::Closed;
    return events;
}

}  // namespace

struct RunLoop::State {
    int wakeFd = -1;
    TaskId nextTaskId = 1;
    WatchId nextWatchId = 1;
    std::deque<std::pair<TaskId, std::function<void()>>> immediate;
    std::priority_queue<DueEntry, std::vector<DueEntry>, std::greater<>> dueOrder;
    // Decides whether a timed task is still wanted: an id in dueOrder but not here was cancelled.
    std::unordered_map<TaskId, std::function<void()>> delayed;
    std::unordered_set<TaskId> cancelledImmediate;
    std::map<WatchId, Watch> watches;

    // A heap cannot drop an entry from its middle, so cancelled ones stay until they reach the top
    // and are discarded here.
    void DropCancelledHeads() {
        while (!dueOrder.empty() && !delayed.count(dueOrder.top().id)) dueOrder.pop();
    }

    TimeMs NextDue() {
        DropCancelledHeads();
        return dueOrder.empty() ? -1 : dueOrder.top().due;
    }

    // Runs the tasks that were queued when it started, then every delayed task due now.
    bool RunReadyTasks() {
        bool ran = false;
        // Taken out first, so tasks posted by this batch wait for the next pass and cannot keep
        // this one going.
        auto batch = std::move(immediate);
        immediate.clear();
        for (auto& [id, task] : batch) {
            if (cancelledImmediate.erase(id)) continue;
            task();
            ran = true;
        }
        // The due time and the clock are read again after each task, since a task may post, cancel
        // or take time.
        for (TimeMs due = NextDue(); due != -1 && due <= Clock::Now(); due = NextDue()) {
            TaskId id = dueOrder.top().id;
            dueOrder.pop();
            // Removed before it runs, so the task may change `delayed` freely; the node keeps the
            // function alive during the call. NextDue has just dropped stale heads, so the id is
            // present.
            auto node = delayed.extract(id);
            node.mapped()();
            ran = true;
        }
        return ran;
    }

    // One poll over the wake fd and every watch; runs the callbacks of the ready ones.
    bool PollFds(int timeoutMs) {
        std::vector<pollfd> fds;
        std::vector<WatchId> ids;
        // Slot 0 is the wake fd, so ids[i] belongs to fds[i + 1].
        fds.push_back({wakeFd, POLLIN, 0});
        for (auto& [id, w] : watches) {
            fds.push_back({w.fd, ToPollEvents(w.events), 0});
            ids.push_back(id);
        }
        int n = ::poll(fds.data(), fds.size(), timeoutMs);
        // A timeout and an interrupted poll both count as nothing happened.
        if (n <= 0) return false;
        bool ran = false;
        if (fds[0].revents & POLLIN) {
            eventfd_t value;
            // Reading resets the counter, so several Wake calls become one wake-up; left unread,
            // it would make every later poll return at once.
            eventfd_read(wakeFd, &value);
            ran = true;
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            FdEvents ready = FromPollEvents(fds[i + 1].revents);
            if (ready == FdEvents::None) continue;
            auto it = watches.find(ids[i]);  // an earlier callback may have unwatched it
            if (it == watches.end()) continue;
            auto callback = it->second.onReady;  // the callback may unwatch itself
            callback(ready);
            ran = true;
        }
        return ran;
    }
};

RunLoop& RunLoop::Current() {
    thread_local RunLoop loop;
    return loop;
}

RunLoop::RunLoop() : state_(new State) { state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

RunLoop::~RunLoop() {
    if (state_->wakeFd >= 0) ::close(state_->wakeFd);
    delete state_;
}

TaskId RunLoop::PostTask(std::function<void()> task) {
    TaskId id = state_->nextTaskId++;
    state_->immediate.emplace_back(id, std::move(task));
    return id;
}

TaskId RunLoop::PostDelayedTask(TimeMs delayMs, std::function<void()> task) {
    TaskId id = state_->nextTaskId++;
    state_->delayed.emplace(id, std::move(task));
    state_->dueOrder.push({Clock::Now() + std::max<TimeMs>(delayMs, 0), id});
    return id;
}

void RunLoop::CancelTask(TaskId id) {
    if (state_->delayed.erase(id)) return;
    // Only an id found in the queue is marked, so unknown or finished ones leave nothing behind in
    // the set.
    for (auto& [queued, task] : state_->immediate) {
        if (queued == id) {
            state_->cancelledImmediate.insert(id);
            return;
        }
    }
}

WatchId RunLoop::WatchFd(int fd, FdEvents events, std::function<void(FdEvents)> onReady) {
    WatchId id = state_->nextWatchId++;
    state_->watches.emplace(id, Watch{fd, events, std::move(onReady)});
    return id;
}

void RunLoop::UpdateWatch(WatchId id, FdEvents events) {
    auto it = state_->watches.find(id);
    if (it != state_->watches.end()) it->second.events = events;
}

void RunLoop::UnwatchFd(WatchId id) { state_->watches.erase(id); }

void RunLoop::WaitForWork(bool hasOwnWork) {
    // Tasks that ran may have given the caller what it waits for (a reply, a flag it
    // polls): it looks again before anything sleeps.
    const bool ranTasks = state_->RunReadyTasks();
    if (ranTasks || hasOwnWork || !state_->immediate.empty()) {
        // Ready fds still get their turn, so queued work never starves them; without any
        // watched fd there is nothing to look at (a wake-up is seen at the next sleep).
        if (!state_->watches.empty()) state_->PollFds(0);
        return;
    }
    TimeMs due = state_->NextDue();
    if (Clock::IsVirtual()) {
        if (state_->PollFds(0)) return;
        if (due == -1) {
            state_->PollFds(-1);
        } else {
            // Time jumps straight to the next task: at 100 with a task due at 250 it moves by 150.
            // With nothing due, only a descriptor or Wake can end the wait.
            Clock::AdvanceVirtual(due - Clock::Now());
        }
        state_->RunReadyTasks();
        return;
    }
    int timeout = -1;
    // An overdue task gives 0, as poll takes a negative timeout to mean forever. The upper bound,
    // about 12 days, fits an int; a longer wait just takes several turns.
    if (due != -1) timeout = static_cast<int>(std::clamp<TimeMs>(due - Clock::Now(), 0, 1 << 30));
    state_->PollFds(timeout);
    state_->RunReadyTasks();
}

// The counter keeps its value until read, so a wake-up sent before the loop sleeps is not lost.
void RunLoop::Wake() { eventfd_write(state_->wakeFd, 1); }

// Tasks and callbacks can each make work for the other, so it stops only after a round in which
// neither ran.
void RunLoop::RunUntilIdle() {
    for (;;) {
        const bool ranTasks = state_->RunReadyTasks();
        const bool ranFds = state_->PollFds(0);
        if (!ranTasks && !ranFds) return;
    }
}

void RunLoop::AdvanceBy(TimeMs ms) {
    const TimeMs target = Clock::Now() + std::max<TimeMs>(ms, 0);
    RunUntilIdle();
    // Stops at each due time on the way: from 0 by 100, with tasks due at 30 and 70, the clock
    // reads 30, 70 and then 100.
    for (TimeMs due = state_->NextDue(); due != -1 && due <= target; due = state_->NextDue()) {
        Clock::AdvanceVirtual(due - Clock::Now());
        RunUntilIdle();
    }
    // If a task moved the clock past the target itself, the difference is negative and
    // AdvanceVirtual ignores it.
    Clock::AdvanceVirtual(target - Clock::Now());
    RunUntilIdle();
}

TimeMs RunLoop::NextDueTime() const { return state_->NextDue(); }

}  // namespace lumeno::win32
