/*
 * Holds timed answers for modal calls in two first-in, first-out queues, one for message boxes and
 * one for popup menus. Queueing gives an answer a due time and posts an empty task for that
 * moment, so a waiting RunModalLoop wakes. Taking hands out the front entry only once its time has
 * come.
 */
#include "win32/win32u/ModalAnswers.h"

#include <algorithm>

#include "win32/base/RunLoop.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"

namespace lumeno::win32 {

ModalAnswers& ModalAnswers::Instance() {
    static ModalAnswers* answers = new ModalAnswers;
    return *answers;
}

TimeMs ModalAnswers::Schedule(std::deque<Due>& queue, TimeMs delayMs) {
    const TimeMs now = Clock::Now();
    // Delays add up within a queue: 100 and then 50, both queued at time 0, fall due at 100 and
    // 150. Due times therefore never decrease, and the Take methods need to check only the front.
    const TimeMs after = queue.empty() ? now : std::max(now, queue.back().due);
    const TimeMs due = after + std::max<TimeMs>(delayMs, 0);
    RunLoop::Current().PostDelayedTask(due - now, [] {});  // wakes the modal loop's wait
    return due;
}

void ModalAnswers::QueueBoxAnswer(int answer, TimeMs delayMs) {
    boxAnswers_.push_back({answer, Schedule(boxAnswers_, delayMs)});
}

void ModalAnswers::QueueMenuChoice(UINT id, TimeMs delayMs) {
    menuChoices_.push_back({id, Schedule(menuChoices_, delayMs)});
}

std::optional<int> ModalAnswers::TakeBoxAnswer() {
    if (boxAnswers_.empty() || boxAnswers_.front().due > Clock::Now()) return std::nullopt;
    const int answer = static_cast<int>(boxAnswers_.front().value);
    boxAnswers_.pop_front();
    return answer;
}

std::optional<UINT> ModalAnswers::TakeMenuChoice() {
    if (menuChoices_.empty() || menuChoices_.front().due > Clock::Now()) return std::nullopt;
    const UINT id = static_cast<UINT>(menuChoices_.front().value);
    menuChoices_.pop_front();
    return id;
}

void ModalAnswers::Clear() {
    boxAnswers_.clear();
    menuChoices_.clear();
    boxes.clear();
    menus.clear();
}

bool RunModalLoop(const std::function<bool()>& done) {
    ThreadQueue& q = ThreadQueue::Current();
    while (!done()) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Lasts until the continue, so the lock is free during the wait and is held again
            // before done() runs.
            UserLock::Released released;
            q.loop.WaitForWork(false);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The peek has already removed the quit message; without this an enclosing loop would
            // not see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace lumeno::win32
