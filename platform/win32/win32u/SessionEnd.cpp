#include "win32/win32u/SessionEnd.h"

#include <cstdlib>
#include <vector>

#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"
#include "win32/base/TerminationSignals.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/ThreadQueue.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"
#include "win32/win32u/WindowTree.h"

namespace lumeno::win32 {
namespace {

std::vector<HWND> TopLevelWindowsOfThisThread() {
    UserLock lock;
    ThreadQueue* queue = &ThreadQueue::Current();
    std::vector<HWND> windows;
    for (Window* w : WindowTree::DesktopWindow()->children) {
        if (w->queue == queue) windows.push_back(w->handle);
    }
    return windows;
}

bool Exists(HWND hwnd) {
    UserLock lock;
    return WindowTable::Instance().Find(hwnd) != nullptr;
}

}  // namespace

bool EndSessionForThread(LPARAM reason) {
    std::vector<HWND> agreed;
    bool ending = true;
    for (HWND hwnd : TopLevelWindowsOfThisThread()) {
        if (!Exists(hwnd)) continue;
        if (Send(hwnd, WM_QUERYENDSESSION, 0, reason) == FALSE) {
            ending = false;
            break;
        }
        agreed.push_back(hwnd);
    }
    for (HWND hwnd : agreed) {
        if (Exists(hwnd)) Send(hwnd, WM_ENDSESSION, ending ? TRUE : FALSE, reason);
    }
    return ending;
}

void EndSessionOnTerminationSignals() {
    if (Clock::IsVirtual()) return;
    TerminationSignals::Watch(RunLoop::Current(), [](int) {
        if (!EndSessionForThread(ENDSESSION_LOGOFF)) return;
        std::exit(0);
    });
}

}  // namespace lumeno::win32
