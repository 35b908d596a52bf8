// Windows of other processes, as the window manager reaches them. A handle whose upper bits
// name another process's desktop slot (WindowTable.h) is not in this process's table: the
// window manager hands such handles to the implementation installed here, and so knows
// nothing of how processes meet. The desktop session (session/DesktopLink) installs itself
// when it is linked into the program; without one, or while the process stays off the
// desktop, the process is alone: its windows keep slot 1 and no other window exists.
//
// Thread: guarded by the UserLock; the implementation's calls are made with it held.
// Installation happens during static initialisation, before any window exists.
#pragma once

#include <optional>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"

namespace lumeno::win32 {

class ForeignWindows {
public:
    // The implementation in use, or null while the process is alone.
    static ForeignWindows* Active();
    // Installs the implementation, which lives as long as the process.
    static void Install(ForeignWindows* implementation);
    // An explicit switch for processes that must not meet others (tests on a time of their
    // own): while on, Active() is null. Off by default.
    static void StayOffDesktop(bool off);

    // Takes the process onto the desktop unless it is on it already, so that handles made
    // from now on carry its slot; false when it stays alone.
    virtual bool EnsureJoined() = 0;
    // Leaves the desktop: later windows get slot 1 until the next join.
    virtual void Leave() = 0;
    // Whether `hwnd` names a window of another process of the desktop (joining first).
    virtual bool IsForeign(HWND hwnd) = 0;
    // SendMessageW (no limit) and SendMessageTimeoutW (waiting at most `limitMs`) on such a
    // window: the answer, or nullopt when the send failed or timed out (ERROR_TIMEOUT);
    // PostMessageW and IsWindow on it. Errors as the calls report them (SetLastError).
    virtual std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        std::optional<TimeMs> limitMs) = 0;
    virtual bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool IsWindow(HWND hwnd) = 0;
    // FindWindowW among the other processes' top-level windows, in slot order.
    virtual HWND FindElsewhere(LPCWSTR className, LPCWSTR windowName) = 0;
    // Makes what other processes learn of this one's windows without asking it current
    // (cheap when nothing changed). The UserLock calls it, on whatever thread, each time
    // its outermost hold ends or is let go around a callback.
    virtual void Publish() = 0;

protected:
    ~ForeignWindows() = default;
};

}  // namespace lumeno::win32
