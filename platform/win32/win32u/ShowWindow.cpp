// ShowWindow: visibility and the minimised, maximised and normal states.
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/ActivationState.h"
#include "win32/win32u/Desktop.h"
#include "win32/win32u/MessageSending.h"
#include "win32/win32u/NonClient.h"
#include "win32/win32u/SystemMetrics.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowPositioner.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// Used for both left and top, which puts a minimised window far outside the work area although it
// still counts as shown.
constexpr int kMinimizedPosition = -32000;

Window* Find(HWND h) { return WindowTable::Instance().Find(h); }

// Turns edges into the position and size PositionWindow takes: left -8 and right 1928 become x -8
// and width 1936.
bool MoveTo(HWND hwnd, const RECT& r, UINT flags) {
    return PositionWindow(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

// Sent before the window is positioned and shown, and only on the change from hidden to visible.
// The handler may destroy the window, so callers must not use an earlier Window pointer
// afterwards.
void AnnounceShow(HWND hwnd, bool wasVisible) {
    if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
}

// The maximised rectangle: the work area with the frame outside it, unless the window's
// WM_GETMINMAXINFO asked for another size.
RECT MaximizedRect(HWND hwnd) {
    Window* w = Find(hwnd);
    const MINMAXINFO defaults = DefaultMinMaxInfo(w);
    const MINMAXINFO info = QueryMinMaxInfo(hwnd);
    // The query lets the window's own procedure run, which may have destroyed the window; the
    // pointer is fetched again before use.
    if ((w = Find(hwnd)) == nullptr) return {};
    // Unchanged answers mean the window has no wish of its own. With a work area of 0,0 to
    // 1920,1040 and a frame 8 thick, the result is -8,-8 to 1928,1048, so the frame falls outside
    // the work area.
    if (info.ptMaxSize.x == defaults.ptMaxSize.x && info.ptMaxSize.y == defaults.ptMaxSize.y &&
        info.ptMaxPosition.x == defaults.ptMaxPosition.x &&
        info.ptMaxPosition.y == defaults.ptMaxPosition.y && w->IsTopLevel()) {
        const RECT work = Desktop::Instance().WorkArea();
        const SIZE t = FrameThickness(w->style, w->exStyle);
        return {work.left - t.cx, work.top - t.cy, work.right + t.cx, work.bottom + t.cy};
    }
    return {info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
            info.ptMaxPosition.y + info.ptMaxSize.y};
}

// Must run before the style bits change. A window already maximised or minimised is skipped, so
// minimising a maximised window does not overwrite its normal rectangle with the maximised one.
void RememberNormal(Window* w) {
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
}

void Maximize(HWND hwnd, bool wasVisible, UINT activation) {
    Window* w = Find(hwnd);
    // Already maximised and visible: size and position stay, and only the stacking order and
    // activation may change, as `activation` allows.
    if ((w->style & WS_MAXIMIZE) && wasVisible) {
        PositionWindow(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | activation);
        return;
    }
    const RECT target = MaximizedRect(hwnd);
    if ((w = Find(hwnd)) == nullptr) return;
    RememberNormal(w);
    // The state bits change before any message goes out, so handlers of WM_SHOWWINDOW and of the
    // move see the window as maximised.
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    w->restoreToMaximized = false;
    AnnounceShow(hwnd, wasVisible);
    MoveTo(hwnd, target, SWP_SHOWWINDOW | SWP_FRAMECHANGED | activation);
}

void Minimize(HWND hwnd, bool wasVisible, UINT activation) {
    Window* w = Find(hwnd);
    // An already minimised window is not moved; if hidden it is merely shown, and if visible
    // nothing happens.
    if (w->style & WS_MINIMIZE) {
        if (!wasVisible) {
            AnnounceShow(hwnd, wasVisible);
            PositionWindow(hwnd, HWND_TOP, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activation);
        }
        return;
    }
    RememberNormal(w);
    // Has to be read before the next line clears WS_MAXIMIZE; Restore uses it to choose between
    // the maximised and the normal state.
    w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    const Desktop& d = Desktop::Instance();
    const RECT target{kMinimizedPosition, kMinimizedPosition,
                      kMinimizedPosition + d.Metric(SM_CXMINIMIZED),
                      kMinimizedPosition + d.Metric(SM_CYMINIMIZED)};
    AnnounceShow(hwnd, wasVisible);
    MoveTo(hwnd, target, SWP_SHOWWINDOW | SWP_FRAMECHANGED | activation);
}

void Restore(HWND hwnd, bool wasVisible, UINT activation, bool mayMaximize) {
    Window* w = Find(hwnd);
    // A window in the normal state keeps its current rectangle and is only shown, raised or
    // activated.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        AnnounceShow(hwnd, wasVisible);
        PositionWindow(hwnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activation);
        return;
    }
    // Only SW_RESTORE passes `mayMaximize`. A window maximised and then minimised is therefore
    // maximised again by SW_RESTORE, whereas SW_SHOWNORMAL takes it to its normal rectangle.
    if (mayMaximize && (w->style & WS_MINIMIZE) && w->restoreToMaximized) {
        w->style &= ~WS_MINIMIZE;
        Maximize(hwnd, wasVisible, activation);
        return;
    }
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    w->restoreToMaximized = false;
    // Copied before AnnounceShow, because the window may be gone once its handler has run.
    const RECT target = w->normalRect;
    AnnounceShow(hwnd, wasVisible);
    MoveTo(hwnd, target, SWP_SHOWWINDOW | SWP_FRAMECHANGED | activation);
}

}  // namespace
}  // namespace lumeno::win32

using namespace lumeno::win32;

// Returns whether the window was visible before the call, not whether the call succeeded. Windows
// of another thread, and a window without a parent, are refused with ERROR_ACCESS_DENIED.
BOOL ShowWindow(HWND hWnd, int cmdShow) {
    UserLock lock;
    Window* w = Find(hWnd);
    if (w == nullptr || w->parent == nullptr || w->thread != std::this_thread::get_id()) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const bool wasVisible = w->IsVisibleFlag();
    const UINT passive = SWP_NOACTIVATE | SWP_NOZORDER;
    // Zero lets PositionWindow activate and raise a top-level window; child windows get the
    // passive flags, which leave activation and stacking order alone.
    const UINT activate = w->IsTopLevel() && !w->IsChild() ? 0 : passive;
    switch (cmdShow) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            Send(hWnd, WM_SHOWWINDOW, FALSE, 0);
            // The handler may have destroyed the window; TRUE is still right, because it was
            // visible when the call began.
            if (Find(hWnd) == nullptr) return TRUE;
            PositionWindow(
                hWnd, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case SW_SHOW:
        case SW_SHOWNA:
            if (wasVisible) return TRUE;
            Send(hWnd, WM_SHOWWINDOW, TRUE, 0);
            if (Find(hWnd) == nullptr) return FALSE;
            PositionWindow(hWnd, HWND_TOP, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE |
                               (cmdShow == SW_SHOWNA ? passive : activate));
            break;
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            Restore(hWnd, wasVisible, activate, false);
            break;
        case SW_RESTORE:
            Restore(hWnd, wasVisible, activate, true);
            break;
        case SW_SHOWNOACTIVATE:
            Restore(hWnd, wasVisible, passive, false);
            break;
        case SW_SHOWMAXIMIZED:
            Maximize(hWnd, wasVisible, activate);
            break;
        case SW_SHOWMINIMIZED:
            Minimize(hWnd, wasVisible, activate);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            Minimize(hWnd, wasVisible, passive);
            // This is the one difference between the two commands: SW_MINIMIZE hands activation
            // on, SW_SHOWMINNOACTIVE leaves it as it is.
            if (cmdShow == SW_MINIMIZE && Find(hWnd) != nullptr) ActivateNext(hWnd);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    // An overlapped window's first showing tells it its size, after WM_WINDOWPOSCHANGED.
    if ((w = Find(hWnd)) != nullptr && w->needsSize && w->IsVisibleFlag()) SendSizeAndMove(hWnd);
    return wasVisible ? TRUE : FALSE;
}
