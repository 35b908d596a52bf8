// The message queue of one thread: posted messages, the quit request, messages sent from
// other threads, the windows waiting for WM_PAINT and the thread's timers. It lives as
// long as its thread and sits on that thread's RunLoop, which is where the thread waits.
//
// Thread: guarded by the UserLock. Post and DeliverSent may come from any thread (they
// wake the owner's loop); everything else runs on the owning thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <thread>

#include "win32/base/RunLoop.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/TimerQueue.h"

namespace lumeno::win32 {

// A message sent from another thread, waiting for the receiving thread to run it.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    class ThreadQueue* sender = nullptr;
    // Set instead of `sender` for a message from another process: called once it is done
    // (or dropped with its queue), under the UserLock; it may free the message.
    std::function<void(SentMessage&)> finished = nullptr;
};

class ThreadQueue {
public:
    // The calling thread's queue, made on first use.
    static ThreadQueue& Current();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void Post(const MSG& msg);
    void DeliverSent(SentMessage* sent);
    // Runs the messages other threads sent here, in order.
    void RunIncomingSends();

    // Keeps one wake-up task on the loop for the earliest timer.
    void ScheduleTimerWake();
    void AddPaint(HWND hwnd) { paintPending.insert(HandleValue32(hwnd)); }
    void RemovePaint(HWND hwnd) { paintPending.erase(HandleValue32(hwnd)); }

    RunLoop& loop;
    const std::thread::id thread;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    TimerQueue timers;
    std::set<std::uint32_t> paintPending;  // handle values, creation order
    std::deque<SentMessage*> incoming;
    // ISMEX_SEND while a message from another thread or process is being handled.
    DWORD receiving = 0;
    DWORD lastMessagePos = 0;
    LONG lastMessageTime = 0;

private:
    ThreadQueue();
    static void Finish(SentMessage& sent);
    static std::uint32_t HandleValue32(HWND h) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h));
    }
    TaskId wakeTask_ = 0;
    TimeMs wakeDue_ = -1;
};

}  // namespace lumeno::win32
