/*
 * Takes thread identity from the kernel's gettid, and lets Sleep choose between virtual and real
 * time afresh on each call.
 */
#include "win32/kernel32/Threads.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"

using lumeno::win32::Clock;
using lumeno::win32::RunLoop;

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

void Sleep(DWORD milliseconds) {
    if (Clock::IsVirtual()) {
        RunLoop::Current().AdvanceBy(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
