// GetMessageW, PeekMessageW and their companions on the thread's queue.
#include "win32/base/Clock.h"
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/VirtualKeys.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/Hooks.h"
#include "win32/win32u/InputRouter.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// The window and message range given to GetMessageW or PeekMessageW. A null window accepts
// everything, -1 only messages without a window, and another handle must match exactly.
struct Filter {
    HWND hwnd;
    UINT lo;
    UINT hi;

    bool AcceptsWindow(HWND h) const {
        if (hwnd == nullptr) return true;
        if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return h == nullptr;
        return h == hwnd;
    }
    // Bounds are inclusive and 0 to 0 means no range: lo and hi both WM_TIMER let only timers
    // through.
    bool AcceptsMessage(UINT m) const { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }
    bool Accepts(const MSG& m) const { return AcceptsWindow(m.hwnd) && AcceptsMessage(m.message); }
};

MSG Make(HWND h, UINT m, WPARAM w, LPARAM l) {
    return MSG{h, m, w, l, static_cast<DWORD>(Clock::Now()), Desktop::Instance().cursor};
}

// Takes the first accepted message from the front; those passed over keep their place for a later
// call with another filter.
bool TakePosted(ThreadQueue& q, MSG* out, const Filter& f, bool remove) {
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!f.Accepts(*it)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    return false;
}

// Takes no remove flag because WM_PAINT is made from the window's state: the entry stays until
// updatePending is cleared, so a window that does not validate itself gets WM_PAINT again.
bool TakePaint(ThreadQueue& q, MSG* out, const Filter& f) {
    if (!f.AcceptsMessage(WM_PAINT)) return false;
    for (auto it = q.paintPending.begin(); it != q.paintPending.end();) {
        Window* w = WindowTable::Instance().Find(HandleFromValue(*it));
        // Entries of destroyed or already painted windows are dropped here, while hidden or
        // filtered-out windows keep theirs.
        if (w == nullptr || !w->updatePending) {
            it = q.paintPending.erase(it);
            continue;
        }
        if (w->IsShown() && f.AcceptsWindow(w->handle)) {
            *out = Make(w->handle, WM_PAINT, 0, 0);
            return true;
        }
        ++it;
    }
    return false;
}

bool TakeTimer(ThreadQueue& q, MSG* out, const Filter& f, bool remove) {
    if (!f.AcceptsMessage(WM_TIMER)) return false;
    auto timer = q.timers.TakeDue(
        Clock::Now(), [&](HWND h) { return f.AcceptsWindow(h); }, remove);
    if (!timer) return false;
    *out = Make(timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
    // Taking a timer can change which one is due next, so the loop's wake-up is set again.
    if (remove) q.ScheduleTimerWake();
    return true;
}

// One look through the queue in Windows' order of priority.
bool Retrieve(ThreadQueue& q, MSG* out, const Filter& f, bool remove) {
    for (;;) {
        q.RunIncomingSends();
        if (TakePosted(q, out, f, remove)) return true;
        // WM_QUIT is made only when no posted message passes the filter, and is itself not
        // filtered. A peek without removal leaves it pending.
        if (q.quitPosted) {
            *out = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            if (remove) q.quitPosted = false;
            return true;
        }
        // One event is turned into messages, then the search starts over to find them ahead of
        // paints and timers. This happens even if the filter refuses them; they then stay queued.
        if (!InputRouter::Instance().DeliverDue(q)) break;
    }
    return TakePaint(q, out, f) || TakeTimer(q, out, f, remove);
}

// Lets the loop run its due tasks and ready fds without sleeping, so that the work of
// lower layers is never starved by a steady stream of messages.
void RunDueLoopWork(ThreadQueue& q) {
    // Other threads can use the window manager during this work, so a Window* looked up before it
    // may no longer be valid.
    UserLock::Released released;
    q.loop.WaitForWork(true);
}

// A message taken from the queue: the thread's WH_GETMESSAGE hooks see it first.
void Remember(ThreadQueue& q, MSG* msg, bool removed) {
    // x goes into the low word and y into the high word: (100, 50) gives 0x00320064.
    q.lastMessagePos =
        static_cast<DWORD>(MAKELONG(static_cast<WORD>(msg->pt.x), static_cast<WORD>(msg->pt.y)));
    q.lastMessageTime = static_cast<LONG>(msg->time);
    RunHooks(WH_GETMESSAGE, HC_ACTION, removed ? PM_REMOVE : PM_NOREMOVE,
             reinterpret_cast<LPARAM>(msg));
}

// A thread can filter only on its own windows. Null and -1 are filter values and not handles, so
// they pass without a lookup.
bool FilterWindowIsUsable(HWND hwnd) {
    if (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return true;
    Window* w = WindowTable::Instance().Find(hwnd);
    return w != nullptr && w->thread == std::this_thread::get_id();
}

}  // namespace
}  // namespace lumeno::win32

using namespace lumeno::win32;

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    UserLock lock;
    return Send(hWnd, msg, wParam, lParam);
}

LRESULT SendMessageTimeoutW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeoutMs, PDWORD_PTR result) {
    if (flags != SMTO_NORMAL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserLock lock;
    const std::optional<LRESULT> answer = SendWithin(hWnd, msg, wParam, lParam, timeoutMs);
    // Zero means no answer and leaves the result untouched; a window that answers 0 gives 1 with a
    // result of 0.
    if (!answer) return 0;
    if (result != nullptr) *result = static_cast<DWORD_PTR>(*answer);
    return 1;
}

DWORD InSendMessageEx(LPVOID) {
    UserLock lock;
    return ThreadQueue::Current().receiving;
}

BOOL InSendMessage() { return InSendMessageEx(nullptr) != ISMEX_NOSEND ? TRUE : FALSE; }

BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    UserLock lock;
    return Post(hWnd, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    UserLock lock;
    ThreadQueue& q = ThreadQueue::Current();
    // Only a mark on the queue: Retrieve makes the WM_QUIT. A second call before that just
    // replaces the exit code.
    q.quitPosted = true;
    q.quitCode = exitCode;
}

BOOL GetMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    UserLock lock;
    if (msg == nullptr || !FilterWindowIsUsable(hWnd)) {
        SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadQueue& q = ThreadQueue::Current();
    const Filter filter{hWnd, filterMin, filterMax};
    RunDueLoopWork(q);
    // A wake-up may be for something the filter refuses, so the queue is searched again each time.
    // The next timer's wake-up is set before sleeping, and the lock is released because other
    // threads need it to post or send to this one.
    while (!Retrieve(q, msg, filter, true)) {
        q.ScheduleTimerWake();
        UserLock::Released released;
        q.loop.WaitForWork(false);
    }
    Remember(q, msg, true);
    // Read after the WH_GETMESSAGE hooks, which are given the message itself, so a hook that
    // changes it also decides this result.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    UserLock lock;
    if (msg == nullptr || !FilterWindowIsUsable(hWnd)) {
        SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThreadQueue& q = ThreadQueue::Current();
    RunDueLoopWork(q);
    if (!Retrieve(q, msg, Filter{hWnd, filterMin, filterMax}, (removeMsg & PM_REMOVE) != 0)) {
        // The caller may wait for the loop next, which must then wake for the next timer.
        q.ScheduleTimerWake();
        return FALSE;
    }
    Remember(q, msg, (removeMsg & PM_REMOVE) != 0);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return FALSE;
    // The keys whose character is the same in every layout; typed text comes as WM_CHAR.
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_BACK:
            case VK_TAB:
            case VK_RETURN:
            case VK_ESCAPE:
                // These virtual-key codes equal their control characters (VK_RETURN is 13, a
                // carriage return), so wParam passes unchanged.
                PostMessageW(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam);
                break;
        }
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    UserLock lock;
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Anyone can post WM_TIMER: only a procedure this thread set for that timer is run,
        // any other lParam is dropped.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!ThreadQueue::Current().timers.Runs(msg->hwnd, msg->wParam, proc)) return 0;
        // The procedure is the program's code and may take any time, so it runs without the lock.
        UserLock::Released released;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Clock::Now()));
        return 0;
    }
    if (msg->hwnd == nullptr) return 0;
    Window* w = WindowTable::Instance().Find(msg->hwnd);
    // The window may have gone since the message was taken. One without a queue can be dispatched
    // from any thread, others only from their own.
    if (w == nullptr || (w->queue != nullptr && w->thread != std::this_thread::get_id())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProcedure(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc == nullptr ? 0 : proc(hWnd, msg, wParam, lParam);
}

DWORD GetMessagePos() {
    UserLock lock;
    // Stored by this thread's last successful GetMessageW or PeekMessageW, whether or not the
    // message was removed.
    return ThreadQueue::Current().lastMessagePos;
}

LONG GetMessageTime() {
    UserLock lock;
    return ThreadQueue::Current().lastMessageTime;
}
