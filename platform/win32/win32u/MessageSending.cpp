/*
 * Brings a message to its window by one of three routes: a direct call for the calling thread's
 * windows and those without a queue, a hand-over to the owning thread's queue, or ForeignWindows
 * for handles the window table does not know. Send and SendWithin share this path and wait for the
 * answer; Post only queues the message and returns.
 */
#include "win32/win32u/MessageSending.h"

#include "win32/base/Clock.h"
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/ForeignWindows.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {

namespace {

LRESULT SendHere(Window* w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (w->queue == nullptr || w->thread == std::this_thread::get_id()) {
        return CallProcedure(w->proc, hwnd, message, wParam, lParam);
    }
    ThreadQueue& me = ThreadQueue::Current();
    // Lives on this stack frame while the receiver works on it, so the function must not return
    // before done is set.
    SentMessage sent{hwnd, message, wParam, lParam};
    sent.sender = &me;
    w->queue->DeliverSent(&sent);
    for (;;) {
        me.RunIncomingSends();  // the receiver may send back to us while we wait
        // Checked under the lock before each sleep, since a wake-up may be for other work of this
        // thread.
        if (sent.done) break;
        UserLock::Released released;
        me.loop.WaitForWork(false);
    }
    return sent.result;
}

std::optional<LRESULT> SendAnywhere(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    std::optional<TimeMs> limitMs) {
    if (Window* w = WindowTable::Instance().Find(hwnd))
        return SendHere(w, hwnd, message, wParam, lParam);
    ForeignWindows* others = ForeignWindows::Active();
    if (others != nullptr && others->IsForeign(hwnd))
        return others->Send(hwnd, message, wParam, lParam, limitMs);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
}

}  // namespace

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A failure and a real answer of 0 look the same here; SendWithin tells them apart.
    return SendAnywhere(hwnd, message, wParam, lParam, std::nullopt).value_or(0);
}

std::optional<LRESULT> SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  TimeMs limitMs) {
    return SendAnywhere(hwnd, message, wParam, lParam, limitMs);
}

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ThreadQueue* queue = nullptr;
    if (hwnd == nullptr) {
        queue = &ThreadQueue::Current();
    } else {
        Window* w = WindowTable::Instance().Find(hwnd);
        if (w == nullptr) {
            ForeignWindows* others = ForeignWindows::Active();
            if (others != nullptr && others->IsForeign(hwnd))
                return others->Post(hwnd, message, wParam, lParam);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (w->queue == nullptr) return true;  // the desktop's own windows drop posts
        queue = w->queue;
    }
    const Desktop& desktop = Desktop::Instance();
    // Time and cursor are taken now, so the receiver sees where the cursor was at posting, even if
    // it reads the message later.
    queue->Post(
        MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(Clock::Now()), desktop.cursor});
    return true;
}

}  // namespace lumeno::win32
