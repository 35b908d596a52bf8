/*
 * Asks the calling thread's top-level windows whether the session may end, then reports the
 * outcome to those that agreed. A termination signal runs the same exchange and ends the process
 * if no window refused.
 */
#include "win32/win32u/SessionEnd.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win32/base/Clock.h"
#include "win32/base/ProcessEnd.h"
#include "win32/base/RunLoop.h"
#include "win32/base/TerminationSignals.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowRelations.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

std::vector<HWND> TopLevelWindowsOfThisThread() {
    // The lock covers just this copy of the handles; message handlers may create or destroy
    // windows, which would upset a walk over the live list.
    UserLock lock;
    ThreadQueue* queue = &ThreadQueue::Current();
    std::vector<HWND> windows;
    for (Window* w : WindowTree::DesktopWindow()->children) {
        if (w->queue == queue) windows.push_back(w->handle);
    }
    return windows;
}

}  // namespace

bool EndSessionForThread(LPARAM reason) {
    std::vector<HWND> agreed;
    bool ending = true;
    for (HWND hwnd : TopLevelWindowsOfThisThread()) {
        if (!IsWindow(hwnd)) continue;
        if (SendMessageW(hwnd, WM_QUERYENDSESSION, 0, reason) == FALSE) {
            ending = false;
            break;
        }
        agreed.push_back(hwnd);
    }
    // If A agrees and B refuses, A is told FALSE, B hears nothing more and C, behind them, was
    // never asked.
    for (HWND hwnd : agreed) {
        if (IsWindow(hwnd)) SendMessageW(hwnd, WM_ENDSESSION, ending ? TRUE : FALSE, reason);
    }
    return ending;
}

void EndSessionOnTerminationSignals() {
    if (Clock::IsVirtual()) return;
    TerminationSignals::Watch(RunLoop::Current(), [](int) {
        if (!EndSessionForThread(ENDSESSION_LOGOFF)) return;
        // Windows ends the program here, as TerminateProcess would: nothing more of it runs,
        // but what it held outside (handles, its place on the desktop) goes with it.
        ProcessEnd::Run();
        // _Exit does not flush the C streams, so buffered output would be lost without this.
        std::fflush(nullptr);
        std::_Exit(0);
    });
}

}  // namespace lumeno::win32
