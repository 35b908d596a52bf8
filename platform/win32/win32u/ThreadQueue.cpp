/*
 * Gives each thread a message queue tied to its run loop. Other threads add posted or sent
 * messages and wake the loop; the owner runs the sent ones, stores each result and then notifies
 * the sender. A single delayed task on the loop stands for the earliest timer.
 */
#include "win32/win32u/ThreadQueue.h"

#include <memory>

#include "win32/win32u/ProcedureCalls.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {

ThreadQueue& ThreadQueue::Current() {
    thread_local std::unique_ptr<ThreadQueue> queue;
    if (!queue) queue.reset(new ThreadQueue);
    return *queue;
}

ThreadQueue::ThreadQueue() : loop(RunLoop::Current()), thread(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() {
    UserLock lock;
    WindowTree::ForgetWindowsOf(this);
    // Messages that never ran are still marked done, with their result left at 0, so that their
    // senders do not wait for a thread that has ended.
    for (SentMessage* sent : incoming) {
        sent->done = true;
        Finish(*sent);
    }
    // The task captures `this` and must not outlive the queue.
    if (wakeTask_ != 0) loop.CancelTask(wakeTask_);
}

void ThreadQueue::Post(const MSG& msg) {
    posted.push_back(msg);
    if (std::this_thread::get_id() != thread) loop.Wake();
}

void ThreadQueue::DeliverSent(SentMessage* sent) {
    incoming.push_back(sent);
    loop.Wake();
}

void ThreadQueue::RunIncomingSends() {
    while (!incoming.empty()) {
        SentMessage* sent = incoming.front();
        incoming.pop_front();
        // Saved and put back because a handler may itself run further incoming messages.
        const DWORD outer = receiving;
        receiving = ISMEX_SEND;
        sent->result = SendToOwnThread(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        receiving = outer;
        sent->done = true;
        Finish(*sent);
    }
}

void ThreadQueue::Finish(SentMessage& sent) {
    if (sent.finished) {
        auto finished = std::move(sent.finished);  // it may free `sent`
        finished(sent);
    } else {
        sent.sender->loop.Wake();
    }
}

void ThreadQueue::ScheduleTimerWake() {
    const TimeMs due = timers.NextDue();
    // The pending task already fits. Once it has run it resets `wakeDue_` to -1, so the same due
    // time can be scheduled again.
    if (due == wakeDue_) return;
    if (wakeTask_ != 0) loop.CancelTask(wakeTask_);
    wakeTask_ = 0;
    wakeDue_ = due;
    if (due == -1) return;
    // The task only ends the loop's wait; the queue makes WM_TIMER when it looks again.
    wakeTask_ = loop.PostDelayedTask(due - Clock::Now(), [this] {
        UserLock lock;
        wakeTask_ = 0;
        wakeDue_ = -1;
    });
}

}  // namespace lumeno::win32
